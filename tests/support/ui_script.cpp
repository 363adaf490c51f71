/*
 * Installs its own hooks for message boxes, modal dialogs, file dialogs and pop-up menus, keeping
 * whatever each setter returns so the destructor can put it back. Each hook records the request
 * and then pops the next queued answer. The Answer and OnModal methods only append to those
 * queues, so answers are consumed first in, first out across the whole test.
 */
#include "ui_script.h"

#include <QDialog>

UiScript::UiScript()
{
    m_oldBoxHook = framework::MessageBoxes::SetHook([this](const framework::MessageBoxRequest& r) {
        int answer;
        if (m_boxAnswers.empty()) {
            ++m_nUnscripted;
            answer = framework::MessageBoxes::DefaultButton(r.buttons);
        } else {
            answer = m_boxAnswers.front();
            m_boxAnswers.pop_front();
        }
        // The answer, scripted or default, is stored with the box, so Boxes() shows what the code
        // under test received.
        m_boxes.push_back({r.text, r.caption, r.buttons, r.icon, answer});
        return answer;
    });
    m_oldModalHook = framework::SetModalHook([this](QDialog& dialog) {
        // Dialogs without an objectName are recorded by their Qt class name, so Dialogs() has an
        // entry for each one.
        m_dialogs.append(dialog.objectName().isEmpty()
                                 ? QString::fromLatin1(dialog.metaObject()->className())
                                 : dialog.objectName());
        if (m_modalHandlers.empty()) {
            ++m_nUnscripted;
            dialog.reject();
            return;
        }
        // The handler is moved out and popped before it runs, so if it opens another modal dialog,
        // that dialog gets the next queued handler rather than this one.
        auto handler = std::move(m_modalHandlers.front());
        m_modalHandlers.pop_front();
        handler(dialog);
    });
    m_oldFileHook = framework::FileDialogs::SetHook([this](const framework::FileDialogRequest& r) {
        m_fileDialogs.push_back(r);
        if (m_fileAnswers.empty()) {
            ++m_nUnscripted;
            return QString();
        }
        QString answer = m_fileAnswers.front();
        m_fileAnswers.pop_front();
        return answer;
    });
    m_oldMenuHook = framework::PopupMenu::SetHook(
            [this](const std::vector<framework::PopupMenuItem>& items) {
                m_menus.push_back(items);
                if (m_menuAnswers.empty()) {
                    ++m_nUnscripted;
                    return 0;
                }
                int answer = m_menuAnswers.front();
                m_menuAnswers.pop_front();
                return answer;
            });
}

UiScript::~UiScript()
{
    framework::MessageBoxes::SetHook(std::move(m_oldBoxHook));
    framework::SetModalHook(std::move(m_oldModalHook));
    framework::FileDialogs::SetHook(std::move(m_oldFileHook));
    framework::PopupMenu::SetHook(std::move(m_oldMenuHook));
}

void UiScript::AnswerBox(int answer)
{
    m_boxAnswers.push_back(answer);
}

void UiScript::OnModal(std::function<void(QDialog&)> handler)
{
    m_modalHandlers.push_back(std::move(handler));
}

void UiScript::AnswerFileDialog(const QString& path)
{
    m_fileAnswers.push_back(path);
}

void UiScript::AnswerMenu(int id)
{
    m_menuAnswers.push_back(id);
}

QStringList UiScript::BoxTexts() const
{
    QStringList texts;
    for (const Box& box : m_boxes)
        texts.append(box.text);
    return texts;
}

size_t UiScript::Pending() const
{
    // A non-zero total after a test means more answers were queued than the code under test asked
    // for.
    return m_boxAnswers.size() + m_modalHandlers.size() + m_fileAnswers.size() +
           m_menuAnswers.size();
}

void UiScript::Clear()
{
    m_boxes.clear();
    m_fileDialogs.clear();
    m_menus.clear();
    m_dialogs.clear();
    m_nUnscripted = 0;
}
