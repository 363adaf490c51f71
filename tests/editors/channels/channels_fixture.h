#pragma once
// Shared fixture of the channel editing tests: a private folder with a
// freshly generated sample database opened as g_db, a private settings
// store, a script answering every box and dialog, and a document with a
// second view that records what the channel list announces.

#include "db/db_globals.h"
#include "framework/document.h"
#include "framework/view.h"
#include "sample_db.h"
#include "settings_sandbox.h"
#include "ui_script.h"

#include <QDialog>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// The document as the channel list sees it; counts the settings restores.
class ChannelsTestDoc : public framework::Document {
public:
    void ApplyStoredSettings() override { ++m_nApplyStoredSettings; }
    int m_nApplyStoredSettings = 0;
};

// Stands for the favourite views: records every update it is sent.
class RecordingView : public framework::View {
public:
    using framework::View::View;
    void OnUpdate(framework::View* pSender, int nHint) override
    {
        m_updates.emplace_back(pSender, nHint);
    }
    std::vector<std::pair<framework::View*, int>> m_updates;
};

class ChannelsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a sample database into the test's folder, opens g_db on it and
    // makes its target active the way the document does.
    void OpenSample(SampleTarget target, SampleDbOptions options = {});
    std::string DbPath() const;
    static SampleDbOptions WithChannels(int nChannels)
    {
        SampleDbOptions options;
        options.channels = nChannels;
        return options;
    }

    static void Sql(const std::string& strSql);
    static long long Scalar(const std::string& strSql);
    static std::string Text(const std::string& strSql);
    // One column of one channel, as text.
    static std::string Cell(int nChId, const char* pszColumn);
    // Every row of a query, each cell as text ("" for NULL).
    static std::vector<std::vector<std::string>> Rows(const std::string& strSql);
    static void CloseDb();

    // Widgets of a dialog by objectName (the id constant's name).
    template <class T>
    static T* Find(QWidget& parent, const QString& strName)
    {
        T* pChild = parent.findChild<T*>(strName);
        EXPECT_NE(pChild, nullptr) << strName.toStdString();
        return pChild;
    }
    static void SetText(QWidget& dialog, const QString& strName, const QString& strText);
    static QString GetText(QWidget& dialog, const QString& strName);
    static void Click(QWidget& dialog, const QString& strName);
    // A Select NIT answer: pick the satellite, then the transponder (-1 for
    // none), then press OK, or Cancel when bOk is false.
    static std::function<void(QDialog&)> PickNit(int nSatId, int nNitId, bool bOk = true);

    SettingsSandbox m_settings;
    QTemporaryDir m_dir;
    UiScript m_ui;
    ChannelsTestDoc m_doc;
};

// Test names read "Veyra400", not a byte dump.
inline void PrintTo(SampleTarget target, std::ostream* pOut)
{
    *pOut << SampleTargetName(target);
}

// Latin-1 bytes of a name as the lists show it.
inline QString Latin1(const std::string& str)
{
    return QString::fromLatin1(str.data(), static_cast<qsizetype>(str.size()));
}
