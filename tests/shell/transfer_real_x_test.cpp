// The Download and Upload dialogs at a real X server, used as a user does:
// Tools > Set Transmission Device > USB from the keyboard, the Download
// toolbar button, Start, the boxes answered with Return; the simulated
// receiver then holds the working copy as edit_db.dat. Then the Upload
// toolbar button, a folder chosen with Browse, Start: the fetched database
// is the open document. Both files are read back with SQLite.
#include "real_x_fixture.h"
#include "sample_db.h"
#include "stb_simulator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QString>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using realx::Count;
using realx::Query;
using realx::WaitFor;

const QString kBox = QStringLiteral("^Zonteq Velmora 1\\.2\\.1$");

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b)) >
           30;
}

// The toolbar's buttons as horizontal centres, and the row through their
// middle: the band of rows under the menu bar where something is drawn on
// the bar's background in seven icon-wide runs (New, Open, Save, Upload,
// Download, Renumber, About; the separators are thin lines).
struct Toolbar {
    std::vector<int> centres;
    int y = -1;
};

Toolbar FindToolbar(const QImage& image)
{
    const int nRight = image.width() - 4;
    const int nScan = std::min(image.width() - 8, 400);
    const auto inked = [&](int x, int y) {
        return Differs(image.pixel(x, y), image.pixel(nRight, y));
    };
    // Bands of rows with something drawn at the left.
    std::vector<std::pair<int, int>> bands;
    int nStart = -1;
    for (int y = 0; y < std::min(image.height(), 160); ++y) {
        bool bAny = false;
        for (int x = 0; x < nScan && !bAny; ++x)
            bAny = inked(x, y);
        if (bAny && nStart < 0)
            nStart = y;
        if (!bAny && nStart >= 0) {
            bands.emplace_back(nStart, y - 1);
            nStart = -1;
        }
    }
    for (const auto& [nTop, nBottom] : bands) {
        if (nBottom - nTop < 10)
            continue;
        std::vector<std::pair<int, int>> runs;
        int nRun = -1, nLast = -1;
        for (int x = 0; x < nScan; ++x) {
            bool bAny = false;
            for (int y = nTop; y <= nBottom && !bAny; ++y)
                bAny = inked(x, y);
            if (!bAny)
                continue;
            if (nRun >= 0 && x - nLast > 3) {
                runs.emplace_back(nRun, nLast);
                nRun = -1;
            }
            if (nRun < 0)
                nRun = x;
            nLast = x;
        }
        if (nRun >= 0)
            runs.emplace_back(nRun, nLast);
        Toolbar bar;
        for (const auto& [nFrom, nTo] : runs)
            if (nTo - nFrom >= 8 && nTo - nFrom <= 30)
                bar.centres.push_back((nFrom + nTo) / 2);
        if (bar.centres.size() == 7) {
            bar.y = (nTop + nBottom) / 2;
            return bar;
        }
    }
    return {};
}

class TransferRealXTest : public RealXTest {
protected:
    void SetUp() override
    {
        RealXTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QDir().mkpath(Path("usb-root")));
        ASSERT_TRUE(QDir().mkpath(Path("stb")));
        ASSERT_TRUE(QDir().mkpath(Path("fetched")));
        m_env.insert(QStringLiteral("VELMORA_USB_ROOT"), Path("usb-root"));
        StbSimOptions options;
        options.strRoot = QFile::encodeName(Path("usb-root")).toStdString();
        options.strDir = QFile::encodeName(Path("stb")).toStdString();
        m_pSim = std::make_unique<CStbSimulator>(options);
        std::string strError;
        ASSERT_TRUE(m_pSim->Start(&strError)) << strError;
    }
    void TearDown() override
    {
        RealXTest::TearDown();
        if (m_pSim)
            m_pSim->Stop();
    }

    QString SettingsFile() const
    {
        return QDir(Path("config"))
                .filePath(QStringLiteral(
                        "Local AppWizard-Generated Applications/Zonteq Velmora 1.2.1.conf"));
    }

    // Waits until a window of the program other than the ones known shows.
    QString WaitForNewWindow(const QStringList& known)
    {
        QString found;
        WaitFor([&] {
            for (const QString& w : Windows(QStringLiteral(".*")))
                if (!known.contains(w))
                    found = w;
            return !found.isEmpty();
        });
        return found;
    }

    // Return on the box that has the keyboard, then waits until that box
    // (not any later one) is gone.
    void ReturnOnBox()
    {
        const QString box = WaitForFocusedWindow(kBox);
        ASSERT_FALSE(box.isEmpty()) << "no box with the keyboard";
        Keys({QStringLiteral("Return")});
        ASSERT_TRUE(WaitFor([&] { return !Windows(kBox).contains(box); }));
    }

    void ClickToolbarButton(size_t n)
    {
        Toolbar bar;
        ASSERT_TRUE(WaitFor([&] {
            bar = FindToolbar(Grab(m_main));
            return bar.y >= 0;
        })) << "toolbar not found";
        ClickAt(m_main, bar.centres[n], bar.y);
    }

    std::unique_ptr<CStbSimulator> m_pSim;
    QString m_main;
};

TEST_F(TransferRealXTest, DownloadToTheReceiverAndUploadBackOverUsb)
{
    const QString db = Path("sample.dat");
    std::string error;
    ASSERT_TRUE(WriteSampleDb(QFile::encodeName(db).toStdString(), SampleDbOptions{}, &error))
            << error;
    // The receiver's own database, told apart by a channel name.
    const QString stbDb = QDir(Path("stb")).filePath(QStringLiteral("db.dat"));
    SampleDbOptions stbOptions;
    stbOptions.channels = 30;
    ASSERT_TRUE(WriteSampleDb(QFile::encodeName(stbDb).toStdString(), stbOptions, &error)) << error;
    Query(stbDb, "UPDATE ChannelInfo SET name='ON THE STB' WHERE ch_id=1");
    // The last run chose the serial line.
    {
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("VelmoraSetting/Device"), 32803);
    }

    m_main = StartOn(db);
    ASSERT_FALSE(m_main.isEmpty()) << "no main window";
    ClickChannelRow(m_main);

    // Tools > Set Transmission Device > USB.
    Keys({QStringLiteral("alt+t")});
    const QString tools = WaitForNewWindow({m_main});
    ASSERT_FALSE(tools.isEmpty()) << "no Tools menu";
    Keys({QStringLiteral("Down"), QStringLiteral("Right")});
    ASSERT_FALSE(WaitForNewWindow({m_main, tools}).isEmpty()) << "no device menu";
    Keys({QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor([&] {
        return QSettings(SettingsFile(), QSettings::IniFormat)
                       .value(QStringLiteral("VelmoraSetting/Device"))
                       .toInt() == 32804;
    })) << "USB was not chosen";
    ASSERT_TRUE(WaitFor([&] { return Windows(QStringLiteral(".*")) == QStringList{m_main}; }));

    // Download: the toolbar button, Start, Yes to the question, OK.
    ClickToolbarButton(4);
    const QString download = WaitForFocusedWindow(QStringLiteral("^Download to Target$"));
    ASSERT_FALSE(download.isEmpty()) << "no Download dialog";
    Screenshot("download_dialog.png", download.toUInt());
    Keys({QStringLiteral("alt+s")});
    ReturnOnBox();  // the question
    ReturnOnBox();  // "DB download is completed! Please restart the STB!"
    ASSERT_TRUE(WaitFor([&] { return Windows(QStringLiteral("^Download to Target$")).isEmpty(); }));
    const QString sent = QDir(Path("stb")).filePath(QStringLiteral("edit_db.dat"));
    EXPECT_EQ(Bytes(sent), Bytes(db + QStringLiteral(".bak")));
    EXPECT_EQ(Count(sent, "SELECT COUNT(*) FROM ChannelInfo"),
              Count(db, "SELECT COUNT(*) FROM ChannelInfo"));

    // Upload: the toolbar button, Browse, the folder typed, Start.
    ASSERT_TRUE(WaitFor([&] { return HasFocus(m_main); }));
    ClickToolbarButton(3);
    const QString upload = WaitForFocusedWindow(QStringLiteral("^Upload from Target$"));
    ASSERT_FALSE(upload.isEmpty()) << "no Upload dialog";
    Keys({QStringLiteral("alt+b")});
    const QString chooser =
            WaitForFocusedWindow(QStringLiteral("^Selecte the folder to save file\\.$"));
    ASSERT_FALSE(chooser.isEmpty()) << "no folder chooser";
    ASSERT_TRUE(Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                     Path("fetched")}));
    Keys({QStringLiteral("Return")});
    ASSERT_TRUE(WaitFor([&] {
        return Windows(QStringLiteral("^Selecte the folder to save file\\.$")).isEmpty();
    })) << "the folder chooser stayed";
    // Without a window manager nobody hands the keyboard back to the dialog
    // when the chooser goes; the user gives it to the dialog.
    ASSERT_TRUE(Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), upload}));
    ASSERT_TRUE(WaitFor([&] { return HasFocus(upload); }));
    Screenshot("upload_dialog.png", upload.toUInt());
    Keys({QStringLiteral("alt+s")});

    // The fetched file opens in its place.
    const QString fetched = QDir(Path("fetched")).filePath(QStringLiteral("db.dat"));
    ASSERT_TRUE(WaitFor([&] {
        return Windows(QStringLiteral("^db\\.dat - Zonteq Velmora 1\\.2\\.1$")).contains(m_main);
    })) << "the fetched file did not open";
    EXPECT_EQ(Bytes(fetched), Bytes(stbDb));
    EXPECT_EQ(Query(fetched, "SELECT name FROM ChannelInfo WHERE ch_id=1"),
              realx::Rows{"ON THE STB"});
    EXPECT_EQ(Count(fetched, "SELECT COUNT(*) FROM ChannelInfo"),
              Count(stbDb, "SELECT COUNT(*) FROM ChannelInfo"));
    EXPECT_TRUE(QFile::exists(fetched + QStringLiteral(".bak")));
}

}  // namespace
