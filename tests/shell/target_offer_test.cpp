// Opening a file of another receiver model: the program offers to make that
// model the active target. Yes opens the file under it; No keeps the
// refusal; a revision no model has is refused without an offer.
#include "shell_fixture.h"

#include "db/db_globals.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "res/resource_ids.h"
#include "shell/splitter_view.h"

#include <QFile>
#include <QLabel>
#include <QStatusBar>

#include <sqlite3.h>

namespace {

// %1 occurs twice, so the file's model fills both places, e.g. "belongs to Veyra300 ($Revision:
// 1.7 $), but the active target is Veyra400".
QString Offer(const char* pszFileTarget, const char* pszRevision, const char* pszActive)
{
    return QStringLiteral("This DB file belongs to %1 (%2), but the active target is %3.\n"
                          "Switch the active target to %1 and open the file?")
            .arg(QString::fromLatin1(pszFileTarget), QString::fromLatin1(pszRevision),
                 QString::fromLatin1(pszActive));
}

class TargetOfferTest : public ShellTest {
protected:
    QString StatusTarget() const
    {
        auto* label = Frame()->statusBar()->findChild<QLabel*>(QStringLiteral("statusPane1"));
        // A missing label yields an empty string, so the comparison fails instead of crashing.
        return label ? label->text() : QString();
    }
    int ListedRows() const
    {
        auto* screen = qobject_cast<CSplitterView*>(Frame()->Screen());
        auto* list = screen ? qobject_cast<CVelmoraView*>(screen->Pane(0)) : nullptr;
        // Returns -1 when the screen is not the splitter or its first pane is not the channel
        // list, so a wrong layout fails the row count check.
        return list ? list->ListCtrl()->GetItemCount() : -1;
    }
    QString OpenPath() const
    {
        // The file the live connection actually has open, which can differ from the document's own
        // path.
        return g_db ? QFile::decodeName(sqlite3_db_filename(g_db, "main")) : QString();
    }
};

TEST_F(TargetOfferTest, YesOpensTheFileUnderItsOwnTarget)
{
    const QString b = MakeDb("b300.dat", SampleTarget::Veyra300);
    const QString c = MakeDb("c200.dat", SampleTarget::Corvid200);
    Start();
    // A first start with an empty store is on Veyra400, so the first offer names Veyra400 as the
    // active target.
    ASSERT_EQ(g_nTarget, kTargetVeyra400);

    struct Step {
        QString path;
        QString offer;
        int target;
        int command;
        const char* name;
        int channelSdt;
    };
    // The steps chain together: after Yes on the first step, Veyra300 is active, and that is the
    // target the second offer names. Channel SDT is 0 under Veyra300 and 1 under Corvid200.
    const Step steps[] = {
            {b, Offer("Veyra300", "$Revision: 1.7 $", "Veyra400"), kTargetVeyra300,
             ID_TARGET_VEYRA300, "Veyra300", 0},
            {c, Offer("Corvid200", "$Revision: 1.4 $", "Veyra300"), kTargetCorvid200,
             ID_TARGET_CORVID200, "Corvid200", 1},
    };
    for (const Step& step : steps) {
        m_ui.Clear();
        m_ui.AnswerBox(IDYES);
        ASSERT_NE(App()->OpenDocumentFile(step.path), nullptr) << step.name;
        EXPECT_EQ(m_ui.BoxTexts(), QStringList{step.offer});
        EXPECT_EQ(m_ui.Boxes()[0].buttons, framework::MbButtons::YesNo);
        EXPECT_EQ(g_nTarget, step.target);
        EXPECT_STREQ(g_pszExpectedRevision, TargetInfoOf(step.target).pszRevision);
        EXPECT_EQ(g_bChannelSdt, step.channelSdt);
        EXPECT_EQ(Doc()->m_nTargetCmd, step.command);
        EXPECT_EQ(m_sandbox.Value(QStringLiteral("VelmoraSetting/Target")).toInt(), step.command);
        EXPECT_EQ(StatusTarget(), QString::fromLatin1(step.name));
        EXPECT_EQ(Doc()->m_strFilePath, step.path);
        // The connection is open on the working copy, path plus ".bak", while m_strFilePath keeps
        // the file's own path.
        EXPECT_EQ(OpenPath(), step.path + QStringLiteral(".bak"));
        // 20 rows, because MakeDb writes 20 channels.
        EXPECT_EQ(ListedRows(), 20);
    }

    // The file of the active target opens without a question.
    m_ui.Clear();
    ASSERT_NE(App()->OpenDocumentFile(b), nullptr);
    // Any boxes from reopening b are discarded, so the empty check on b2 looks only at that open.
    m_ui.Clear();
    EXPECT_EQ(g_nTarget, kTargetVeyra300);
    const QString b2 = MakeDb("b300-2.dat", SampleTarget::Veyra300);
    ASSERT_NE(App()->OpenDocumentFile(b2), nullptr);
    EXPECT_TRUE(m_ui.Boxes().empty());
}

TEST_F(TargetOfferTest, NoKeepsTheTargetAndTheRefusal)
{
    const QString a = MakeDb("a400.dat", SampleTarget::Veyra400);
    const QString b = MakeDb("b300.dat", SampleTarget::Veyra300);
    Start({a});
    m_ui.AnswerBox(IDNO);
    EXPECT_EQ(App()->OpenDocumentFile(b), nullptr);
    // No brings two boxes, the offer and then the refusal naming the revision the active target
    // needs.
    EXPECT_EQ(m_ui.BoxTexts(),
              (QStringList{Offer("Veyra300", "$Revision: 1.7 $", "Veyra400"),
                           QStringLiteral("Invalid DB Version file. It must use $Revision: 1.10 "
                                          "$. Confirm the Target Check, please.")}));
    EXPECT_EQ(g_nTarget, kTargetVeyra400);
    EXPECT_EQ(m_sandbox.Value(QStringLiteral("VelmoraSetting/Target")).toInt(), ID_TARGET_VEYRA400);
    EXPECT_EQ(StatusTarget(), QStringLiteral("Veyra400"));
    // The previous file is open again.
    EXPECT_EQ(Doc()->m_strFilePath, a);
    EXPECT_EQ(OpenPath(), a + QStringLiteral(".bak"));
    // The channel SDT flag is back to 1, the value under Veyra400.
    EXPECT_EQ(g_bChannelSdt, 1);
}

TEST_F(TargetOfferTest, RevisionOfNoTargetIsRefusedWithoutOffer)
{
    Start();
    // Three revisions are tried: a number no model uses, an empty string, and a lowercase
    // "revision". All three are refused, so the match is exact and case-sensitive.
    for (const char* revision : {"$Revision: 1.9 $", "", "$revision: 1.7 $"}) {
        SampleDbOptions options;
        options.target = SampleTarget::Veyra300;
        options.channels = 5;
        options.revision = revision;
        const QString path = Path("odd.dat");
        std::string error;
        ASSERT_TRUE(WriteSampleDb(QFile::encodeName(path).toStdString(), options, &error)) << error;
        m_ui.Clear();
        EXPECT_EQ(App()->OpenDocumentFile(path), nullptr) << revision;
        EXPECT_EQ(m_ui.BoxTexts(),
                  QStringList{QStringLiteral("Invalid DB Version file. It must use $Revision: "
                                             "1.10 $. Confirm the Target Check, please.")})
                << revision;
        EXPECT_EQ(g_nTarget, kTargetVeyra400);
        // A refusal leaves no database open.
        EXPECT_EQ(g_db, nullptr);
    }
}

}  // namespace
