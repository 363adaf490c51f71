// The program's document at work, for the kill test: opens the file named
// on the command line as velmora does and then, round after round, edits
// (a generation mark in channel 1's name), deletes the last listed channel,
// renumbers, saves, and now and then closes and reopens the file; at the end
// it quits through the save prompt. Every box is answered Yes. Before each
// save it prints "saving <generation> <listed channels>", after it "saved
// ...", so that whoever kills it knows which two states the file may hold.
#include "db/db_globals.h"
#include "editors/channels/velmora_view.h"
#include "editors/common/record_list_ctrl.h"
#include "framework/message_boxes.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/splitter_view.h"
#include "shell/velmora_app.h"
#include "shell/velmora_doc.h"

#include <QApplication>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

long long Listed()
{
    sqlite3_stmt* pStmt = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(g_db, "SELECT count(*) FROM ChannelInfo WHERE ch_id < 20000", -1, &pStmt,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(pStmt) == SQLITE_ROW)
        n = sqlite3_column_int64(pStmt, 0);
    sqlite3_finalize(pStmt);
    return n;
}

void Say(const char* pszWhat, int nGeneration)
{
    std::printf("%s %d %lld\n", pszWhat, nGeneration, Listed());
    std::fflush(stdout);
}

CVelmoraView* ChannelList(CMainFrame* pFrame)
{
    auto* screen = qobject_cast<CSplitterView*>(pFrame->Screen());
    return screen ? qobject_cast<CVelmoraView*>(screen->Pane(0)) : nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: velmora-kill-driver FILE.dat ROUNDS\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    framework::MessageBoxes::SetHook([](const framework::MessageBoxRequest&) { return IDYES; });
    const QString file = QFile::decodeName(argv[1]);
    const int nRounds = std::atoi(argv[2]);

    CVelmoraApp app;
    if (!app.InitInstance({file}, false))
        return 3;
    CMainFrame* pFrame = app.MainFrame();
    std::printf("open\n");
    std::fflush(stdout);

    for (int nGen = 1; nGen <= nRounds; ++nGen) {
        const std::string strSql =
                "UPDATE ChannelInfo SET name='GEN " + std::to_string(nGen) + "' WHERE ch_id=1";
        if (sqlite3_exec(g_db, strSql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return 4;
        g_bModified = 1;

        CVelmoraView* pList = ChannelList(pFrame);
        if (!pList)
            return 5;
        CRecordListCtrl* pCtrl = pList->ListCtrl();
        pFrame->SetActiveView(pList);
        pCtrl->SetRowSelected(pCtrl->GetItemCount() - 1, true);
        pFrame->RouteCommand(ID_EDIT_DELETE);
        pFrame->RouteCommand(ID_RENUMBER);

        Say("saving", nGen);
        pFrame->RouteCommand(ID_FILE_SAVE);
        if (g_bModified)
            return 6;
        Say("saved", nGen);

        if (nGen % 3 == 0) {
            pFrame->RouteCommand(ID_FILE_CLOSE);
            if (!app.OpenDocumentFile(file))
                return 7;
            std::printf("open\n");
            std::fflush(stdout);
        }
    }

    // Quit with one more change, saved at the prompt.
    const int nLast = nRounds + 1;
    const std::string strSql =
            "UPDATE ChannelInfo SET name='GEN " + std::to_string(nLast) + "' WHERE ch_id=1";
    sqlite3_exec(g_db, strSql.c_str(), nullptr, nullptr, nullptr);
    g_bModified = 1;
    Say("saving", nLast);
    pFrame->show();
    if (!pFrame->close())
        return 8;
    std::printf("saved %d\n", nLast);
    std::fflush(stdout);
    return 0;
}
