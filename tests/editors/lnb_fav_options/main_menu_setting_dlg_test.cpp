// The Main Menu Setting dialog: how each page shows and stores the option
// values, OK and Default writing the current row (and marking the working
// copy modified), Cancel, the 24- and 26-value variants, failed writes.
#include "editors/lnb_fav_options/main_menu_setting_dlg.h"
#include "editors/lnb_fav_options/options_globals.h"
#include "framework/run_modal.h"
#include "lnb_options_fixture.h"
#include "res/resource_ids.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QTabWidget>

#include <algorithm>
#include <memory>

namespace {

// Row 1 holds the settings the dialog edits; row 0 holds what Default copies into row 1.
const char* const kCurrentRow = "SELECT * FROM OptionInfo WHERE option_id = 1";
const char* const kDefaultsRow = "SELECT * FROM OptionInfo WHERE option_id = 0";

// The defaults row with option_id 1, as Default leaves row 1.
std::string AsCurrent(const std::string& strDefaults)
{
    // Replaces the text before the first '|' with "1", so "0|5|..." becomes "1|5|...".
    return "1" + strDefaults.substr(strDefaults.find('|'));
}

}  // namespace

class OptionsDlgTest : public LnbOptionsTest {
protected:
    // Opens the dialog (not modally) and shows the page of index nPage.
    std::unique_ptr<CMainMenuSettingDlg> Open(int nPage = 0)
    {
        // The dialog is shown without a modal run so the test can drive it directly. The page is
        // set before processEvents.
        auto pDlg = std::make_unique<CMainMenuSettingDlg>();
        pDlg->show();
        pDlg->PageSet()->setCurrentIndex(nPage);
        QCoreApplication::processEvents();
        return pDlg;
    }
    static void Press(QDialog& dlg, const char* pszButton)
    {
        Find<QAbstractButton>(dlg, pszButton)->click();
    }
};

// One control of a page: what it shows for a stored value, and what a
// user's choice stores.
struct MappingCase {
    const char* pszField;    // OptionInfo column
    const char* pszControl;  // objectName
    int nPage;
    int nStored;
    int nShown;   // list index shown (-1 none), or 1/0 for a ticked/clear box
    int nChoose;  // list index chosen, or the box's new state
    int nWritten;
};

// Names each parameter in gtest output by its field and stored value, for example "hdd_fan=0".
void PrintTo(const MappingCase& c, std::ostream* pOut)
{
    *pOut << c.pszField << "=" << c.nStored;
}

class OptionMappingTest : public OptionsDlgTest,
                          public ::testing::WithParamInterface<MappingCase> {};

TEST_P(OptionMappingTest, ShowsAndStores)
{
    const MappingCase& c = GetParam();
    OpenSample(SampleTarget::Veyra400);
    // The value is stored in row 1 before the dialog opens, because opening reads that row.
    Sql(std::string("UPDATE OptionInfo SET ") + c.pszField + " = " + std::to_string(c.nStored) +
        " WHERE option_id = 1");
    auto pDlg = Open(c.nPage);
    const QString strName = QString::fromLatin1(c.pszControl);
    // A combo by that name is checked by index; otherwise the control must be a checkbox.
    if (auto* pList = pDlg->findChild<QComboBox*>(strName)) {
        EXPECT_EQ(pList->currentIndex(), c.nShown);
        pList->setCurrentIndex(c.nChoose);
    } else {
        auto* pBox = Find<QCheckBox>(*pDlg, c.pszControl);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->isChecked(), c.nShown != 0);
        // Clicks only when the wanted state differs, since a click toggles.
        if (pBox->isChecked() != (c.nChoose != 0))
            pBox->click();
    }
    Press(*pDlg, "IDC_MMS_OK");
    EXPECT_FALSE(pDlg->isVisible());
    EXPECT_EQ(Scalar(std::string("SELECT ") + c.pszField + " FROM OptionInfo WHERE option_id = 1"),
              c.nWritten);
}

// Banner time-out shows index = stored - 2, so 2 shows 0 and index 8 writes 10, while 0 and 11
// show nothing. hdd_fan is inverted: 0 is ticked and clearing the box writes 1.
INSTANTIATE_TEST_SUITE_P(
        Pages, OptionMappingTest,
        ::testing::Values(
                MappingCase{"aspect_ratio", "IDC_USER_ASPECT_RATIO", 0, 2, 2, 1, 1},
                MappingCase{"aspect_ratio", "IDC_USER_ASPECT_RATIO", 0, 3, -1, 0, 0},
                MappingCase{"banner_timeout", "IDC_USER_BANNER_TIMEOUT", 0, 2, 0, 8, 10},
                MappingCase{"banner_timeout", "IDC_USER_BANNER_TIMEOUT", 0, 11, -1, 3, 5},
                MappingCase{"banner_timeout", "IDC_USER_BANNER_TIMEOUT", 0, 0, -1, 0, 2},
                MappingCase{"banner_type", "IDC_USER_BANNER_TYPE", 0, 1, 1, 0, 0},
                MappingCase{"timeshift_buffer", "IDC_USER_TIMESHIFT_BUFFER", 0, 45, 0, 3, 120},
                MappingCase{"timeshift_buffer", "IDC_USER_TIMESHIFT_BUFFER", 0, 90, 2, 1, 60},
                MappingCase{"subtitle", "IDC_USER_SUBTITLE", 0, 1, 1, 0, 0},
                MappingCase{"timeshift", "IDC_USER_TIMESHIFT", 0, 0, 0, 1, 1},
                MappingCase{"hdd_fan", "IDC_USER_HDD_FAN", 0, 0, 1, 0, 1},
                MappingCase{"hdd_fan", "IDC_USER_HDD_FAN", 0, 1, 0, 1, 0},
                MappingCase{"maturity", "IDC_LOCK_MATURITY", 1, 12, -1, 4, 13},
                MappingCase{"maturity", "IDC_LOCK_MATURITY", 1, 18, 6, 0, 0},
                MappingCase{"system_lock", "IDC_LOCK_SYSTEM_LOCK", 1, 1, 1, 0, 0},
                MappingCase{"channel_lock", "IDC_LOCK_CHANNEL_LOCK", 1, 0, 0, 1, 1},
                MappingCase{"hide_channel", "IDC_LOCK_HIDE_CHANNEL", 1, 1, 1, 0, 0},
                MappingCase{"menu_language", "IDC_LANG_MENU", 2, 16, 16, 2, 2},
                MappingCase{"audio_language", "IDC_LANG_AUDIO", 2, 17, -1, 5, 5},
                MappingCase{"subtitle_language", "IDC_LANG_SUBTITLE", 2, 3, 3, 15, 15}));

TEST_F(OptionsDlgTest, PagesAndOkThroughTheModalRun)
{
    OpenSample(SampleTarget::Veyra400);
    const auto before = Rows(kCurrentRow);
    QStringList tabs;
    // OnModal answers the dialog inside RunModal. The handler records the tab titles, picks banner
    // index 5 and presses OK, so RunModal returns IDOK.
    m_ui.OnModal([&](QDialog& dlg) {
        auto* pSheet = Find<QTabWidget>(dlg, "IDC_MMS_PAGE_FRAME");
        for (int i = 0; i < pSheet->count(); ++i)
            tabs << pSheet->tabText(i);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Main Menu Setting"));
        EXPECT_FALSE(Find<QComboBox>(dlg, "IDC_USER_TIMESHIFT_BUFFER")->isEnabled());
        Find<QComboBox>(dlg, "IDC_USER_BANNER_TIMEOUT")->setCurrentIndex(5);
        Find<QAbstractButton>(dlg, "IDC_MMS_OK")->click();
    });
    CMainMenuSettingDlg dlg;
    EXPECT_EQ(framework::RunModal(dlg), IDOK);
    EXPECT_EQ(tabs, (QStringList{"User's Setting", "Lock Control", "Language "}));
    EXPECT_EQ(Scalar("SELECT banner_timeout FROM OptionInfo WHERE option_id = 1"), 7);
    EXPECT_EQ(g_bModified, 1);  // so the save prompt asks at quit
    // Everything else as it was, the carried columns included.
    auto after = Rows(kCurrentRow);
    ASSERT_EQ(after.size(), 1u);
    // Banner time-out went from 3 to 7. Putting the first "|7|" back to "|3|" must give the old
    // row, which shows that no other column moved.
    EXPECT_EQ(after[0].replace(after[0].find("|7|"), 3, "|3|"), before[0]);
}

TEST_F(OptionsDlgTest, CancelWritesNothingAndTheNextOpeningRereads)
{
    OpenSample(SampleTarget::Veyra400);
    const auto before = Rows(kCurrentRow);
    {
        auto pDlg = Open(1);
        // The click changes g_options at once. Cancel still writes nothing, and the next Open
        // rereads row 1, so the box is ticked again.
        Find<QCheckBox>(*pDlg, "IDC_LOCK_SYSTEM_LOCK")->click();
        EXPECT_EQ(g_options.system_lock, 0);
        Press(*pDlg, "IDCANCEL");
    }
    EXPECT_EQ(Rows(kCurrentRow), before);
    EXPECT_EQ(g_bModified, 0);
    auto pDlg = Open(1);
    EXPECT_TRUE(Find<QCheckBox>(*pDlg, "IDC_LOCK_SYSTEM_LOCK")->isChecked());
}

TEST_F(OptionsDlgTest, DefaultThenCancelLeavesTheDefaultsAndRefreshesShownPagesOnly)
{
    OpenSample(SampleTarget::Veyra400);
    const auto defaults = Rows(kDefaultsRow);
    ASSERT_EQ(defaults.size(), 1u);
    auto pDlg = Open(0);
    auto* pBanner = Find<QComboBox>(*pDlg, "IDC_USER_BANNER_TIMEOUT");
    EXPECT_EQ(pBanner->currentText(), QStringLiteral("3 seconds"));

    // Default writes row 0 into row 1 and keeps the dialog open. The shown page changes from 3 to
    // 5 seconds, and g_bModified becomes 1.
    Press(*pDlg, "IDC_MMS_DEFAULT");
    EXPECT_TRUE(pDlg->isVisible());
    EXPECT_EQ(Rows(kCurrentRow), std::vector<std::string>{AsCurrent(defaults[0])});
    EXPECT_EQ(pBanner->currentText(), QStringLiteral("5 seconds"));
    EXPECT_EQ(g_bModified, 1);
    // Lock Control was not shown before: it shows the defaults now.
    pDlg->PageSet()->setCurrentIndex(1);
    EXPECT_FALSE(Find<QCheckBox>(*pDlg, "IDC_LOCK_SYSTEM_LOCK")->isChecked());
    EXPECT_EQ(Find<QComboBox>(*pDlg, "IDC_LOCK_MATURITY")->currentText(), QStringLiteral("Off"));

    // Cancel does not undo Default: row 1 keeps the defaults and no box is shown.
    Press(*pDlg, "IDCANCEL");
    EXPECT_EQ(Rows(kCurrentRow), std::vector<std::string>{AsCurrent(defaults[0])});
    EXPECT_TRUE(m_ui.Boxes().empty());
}

TEST_F(OptionsDlgTest, TargetDecidesBetween24And26Values)
{
    for (SampleTarget target : {SampleTarget::Veyra300, SampleTarget::Veyra400}) {
        SCOPED_TRACE(SampleTargetName(target));
        OpenSample(target);
        // Clears what the previous target left in g_options before row 1 is deleted.
        g_options = OptionRecord{};
        Sql("DELETE FROM OptionInfo WHERE option_id = 1");
        auto pDlg = Open(0);
        // No current row: all zero, Banner Time Out unselected, fan ticked.
        EXPECT_EQ(Find<QComboBox>(*pDlg, "IDC_USER_BANNER_TIMEOUT")->currentIndex(), -1);
        EXPECT_EQ(Find<QComboBox>(*pDlg, "IDC_USER_ASPECT_RATIO")->currentIndex(), 0);
        EXPECT_TRUE(Find<QCheckBox>(*pDlg, "IDC_USER_HDD_FAN")->isChecked());
        Find<QCheckBox>(*pDlg, "IDC_USER_HDD_FAN")->click();
        Find<QComboBox>(*pDlg, "IDC_USER_TIMESHIFT_BUFFER")->setCurrentIndex(2);
        Press(*pDlg, "IDC_MMS_OK");
        EXPECT_FALSE(pDlg->isVisible());
        EXPECT_TRUE(m_ui.Boxes().empty());
        const auto rows = Rows(kCurrentRow);
        ASSERT_EQ(rows.size(), 1u);
        // The number of values is the number of '|' separators plus one.
        const auto nValues = std::count(rows[0].begin(), rows[0].end(), '|') + 1;
        if (target == SampleTarget::Veyra400) {
            EXPECT_EQ(nValues, 26);
            // Clearing the fan writes 1 and timeshift index 2 writes 90, so 1*1000 + 90 = 1090.
            EXPECT_EQ(Scalar("SELECT hdd_fan * 1000 + timeshift_buffer FROM OptionInfo "
                             "WHERE option_id = 1"),
                      1090);
        } else {
            EXPECT_EQ(nValues, 24);
        }
    }
}

TEST_F(OptionsDlgTest, FailedWritesAreToldAndChangeNothing)
{
    OpenSample(SampleTarget::Veyra400);
    const auto before = Rows(kCurrentRow);
    // The trigger aborts every OptionInfo insert, so both Default and OK fail.
    Sql("CREATE TRIGGER fail_option BEFORE INSERT ON OptionInfo "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    auto pDlg = Open(0);
    // A copy of the shown values, to prove the failed writes leave g_options as it was.
    const OptionRecord shown = g_options;

    Press(*pDlg, "IDC_MMS_DEFAULT");
    Press(*pDlg, "IDC_MMS_OK");
    EXPECT_EQ(m_ui.BoxTexts(), (QStringList{"Failed to restore the default settings in DB!",
                                            "Failed to save the settings to DB!"}));
    EXPECT_TRUE(pDlg->isVisible());  // OK failed: the dialog stays open
    EXPECT_EQ(g_options, shown);
    EXPECT_EQ(Find<QComboBox>(*pDlg, "IDC_USER_BANNER_TIMEOUT")->currentText(),
              QStringLiteral("3 seconds"));
    EXPECT_EQ(Rows(kCurrentRow), before);
    EXPECT_EQ(g_bModified, 0);

    // Without a defaults row Default says so and changes nothing.
    Sql("DROP TRIGGER fail_option");
    // Without row 0, Default only reports that there are no defaults and writes nothing.
    Sql("DELETE FROM OptionInfo WHERE option_id = 0");
    m_ui.Clear();
    Press(*pDlg, "IDC_MMS_DEFAULT");
    EXPECT_EQ(m_ui.BoxTexts(), QStringList{"DB has no default settings!"});
    EXPECT_EQ(Rows(kCurrentRow), before);
    EXPECT_EQ(g_bModified, 0);
}
