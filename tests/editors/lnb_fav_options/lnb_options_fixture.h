#pragma once
// Shared fixture of the LNB and options tests: a freshly generated sample
// database opened as g_db in a private folder, a private settings store, a
// script answering every box and dialog, and a plain document for views.

#include "db/db_globals.h"
#include "framework/document.h"
#include "sample_db.h"
#include "settings_sandbox.h"
#include "ui_script.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

class LnbOptionsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a sample database, opens g_db on it and makes its target
    // active the way the document does.
    void OpenSample(SampleTarget target = SampleTarget::Veyra400, SampleDbOptions options = {});

    static void Sql(const std::string& strSql);
    static long long Scalar(const std::string& strSql);
    // Every row of a query, each as its cells joined by '|'.
    static std::vector<std::string> Rows(const std::string& strSql);

    // A widget by objectName (the id constant's name); fails the test when
    // there is none.
    template <class T>
    static T* Find(const QWidget& parent, const char* pszName)
    {
        T* pChild = parent.findChild<T*>(QString::fromLatin1(pszName));
        EXPECT_NE(pChild, nullptr) << pszName;
        return pChild;
    }

    SettingsSandbox m_settings;
    QTemporaryDir m_dir;
    UiScript m_ui;
    framework::Document m_doc;
};

inline void PrintTo(SampleTarget target, std::ostream* pOut)
{
    *pOut << SampleTargetName(target);
}
