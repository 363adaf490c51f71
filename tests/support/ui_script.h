#pragma once
// UiScript: takes the user's place for one test. While it lives, every
// message box, modal dialog, file dialog and pop-up menu that goes through
// the framework is answered from queues the test fills beforehand, and is
// recorded so the test can check what the user would have seen.
//
//   UiScript ui;
//   ui.AnswerBox(IDNO);                              // the next box: No
//   ui.AnswerFileDialog("/tmp/x/b.dat");             // the next file dialog
//   ui.OnModal([](QDialog& d) { ...fill...; d.accept(); });
//   frame->RouteCommand(ID_FILE_SAVE_AS);
//   EXPECT_EQ(ui.BoxTexts(), QStringList{...});
//
// Anything that arrives with its queue empty is still recorded and counted in
// Unscripted(): a box gets its default button (Yes for Yes/No), a dialog is
// rejected, a file dialog and a menu are cancelled.

#include "framework/file_dialogs.h"
#include "framework/message_boxes.h"
#include "framework/popup_menu.h"
#include "framework/run_modal.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class QDialog;

class UiScript {
public:
    struct Box {
        QString text;
        QString caption;
        framework::MbButtons buttons;
        framework::MbIcon icon;
        int answer;
    };

    UiScript();
    ~UiScript();
    UiScript(const UiScript&) = delete;
    UiScript& operator=(const UiScript&) = delete;

    void AnswerBox(int answer);
    void OnModal(std::function<void(QDialog&)> handler);
    void AnswerFileDialog(const QString& path);  // empty: cancel
    void AnswerMenu(int id);                     // 0: dismissed

    const std::vector<Box>& Boxes() const { return m_boxes; }
    QStringList BoxTexts() const;
    const std::vector<framework::FileDialogRequest>& FileDialogs() const { return m_fileDialogs; }
    const std::vector<std::vector<framework::PopupMenuItem>>& Menus() const { return m_menus; }
    // objectName (or class name) of every dialog run modally, in order.
    const QStringList& Dialogs() const { return m_dialogs; }

    // How many things arrived with nothing queued for them.
    int Unscripted() const { return m_nUnscripted; }
    // How many queued answers were never used.
    size_t Pending() const;

    void Clear();  // forget what was recorded (queues stay)

private:
    std::deque<int> m_boxAnswers;
    std::deque<std::function<void(QDialog&)>> m_modalHandlers;
    std::deque<QString> m_fileAnswers;
    std::deque<int> m_menuAnswers;

    std::vector<Box> m_boxes;
    std::vector<framework::FileDialogRequest> m_fileDialogs;
    std::vector<std::vector<framework::PopupMenuItem>> m_menus;
    QStringList m_dialogs;
    int m_nUnscripted = 0;

    framework::MessageBoxes::Hook m_oldBoxHook;
    framework::ModalHook m_oldModalHook;
    framework::FileDialogs::Hook m_oldFileHook;
    framework::PopupMenu::Hook m_oldMenuHook;
};
