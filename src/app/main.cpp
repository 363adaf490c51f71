// velmora: the channel database editor.
//
//   velmora [FILE.dat]
//   velmora --help | --version
//
// The command line is read before Qt starts, so --help, --version and a
// mistake are answered without a display.
//
// SIGTERM, SIGINT and SIGHUP close the main window the ordinary way (the
// save prompt included), so the program ends cleanly when the session does.
#include "shell/main_frame.h"
#include "shell/velmora_app.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

constexpr const char* kUsageText =
        "usage: velmora [FILE.dat]\n"
        "       velmora --help | --version\n"
        "\n"
        "Opens FILE.dat, a receiver's channel database, in the editor (choose the\n"
        "receiver in Tools > Set Active Target first), or starts with no file.\n"
        "Qt's own options such as -platform NAME, -style NAME or -reverse are\n"
        "accepted as well.\n";

// Options Qt reads itself (QGuiApplication, QApplication, the X11 platform),
// with one or two dashes; the first list takes a value.
constexpr const char* kQtValueOptions[] = {"platform",      "platformpluginpath",
                                           "platformtheme", "plugin",
                                           "qmljsdebugger", "qwindowgeometry",
                                           "qwindowicon",   "qwindowtitle",
                                           "session",       "style",
                                           "stylesheet",    "display",
                                           "geometry",      "name",
                                           "title",         "visual"};
constexpr const char* kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

bool IsOneOf(const char* pszName, const auto& names)
{
    for (const char* psz : names)
        if (std::strcmp(pszName, psz) == 0)
            return true;
    return false;
}

int UsageError(const std::string& strWhat)
{
    std::fprintf(stderr, "velmora: %s\nTry 'velmora --help' for more information.\n",
                 strWhat.c_str());
    return 2;
}

// Reads the command line: -1 to go on with *pFiles (at most one), otherwise
// the exit code.
int ParseCommandLine(int argc, char** argv, QStringList* pFiles)
{
    bool bOptions = true;
    for (int i = 1; i < argc; ++i) {
        const char* pszArg = argv[i];
        if (bOptions && std::strcmp(pszArg, "--") == 0) {
            bOptions = false;
            continue;
        }
        if (bOptions && pszArg[0] == '-' && pszArg[1] != '\0') {
            const char* pszName = pszArg + (pszArg[1] == '-' ? 2 : 1);
            if (std::strcmp(pszName, "help") == 0 || std::strcmp(pszArg, "-h") == 0) {
                std::fputs(kUsageText, stdout);
                return 0;
            }
            if (std::strcmp(pszName, "version") == 0) {
                std::printf("velmora %s\n", VELMORA_VERSION);
                return 0;
            }
            if (IsOneOf(pszName, kQtValueOptions)) {
                if (i + 1 >= argc)
                    return UsageError(std::string(pszArg) + " needs a value");
                ++i;
                continue;
            }
            if (IsOneOf(pszName, kQtFlagOptions))
                continue;
            return UsageError(std::string("unknown option ") + pszArg);
        }
        if (!pFiles->isEmpty())
            return UsageError(std::string("one FILE.dat only: '") + pszArg + "' is one too many");
        pFiles->append(QFile::decodeName(pszArg));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList files;
    if (const int rc = ParseCommandLine(argc, argv, &files); rc >= 0)
        return rc;

    QApplication qapp(argc, argv);
    // Ties the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.zonteq.Velmora"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.zonteq.Velmora")));
    CVelmoraApp app;

    std::unique_ptr<QSocketNotifier> notifier;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [&app] {
            char c;
            [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &c, 1);
            app.OnAppExit();
        });
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            sigaction(sig, &sa, nullptr);
    }

    if (!app.InitInstance(files))
        return 1;
    const int rc = qapp.exec();
    app.ExitInstance();
    return rc;
}
