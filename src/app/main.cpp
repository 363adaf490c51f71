// velmora: the channel database editor.
//
//   velmora [FILE.dat]
//
// SIGTERM, SIGINT and SIGHUP close the main window the ordinary way (the
// save prompt included), so the program ends cleanly when the session does.
#include "shell/main_frame.h"
#include "shell/velmora_app.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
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

    if (!app.InitInstance(QApplication::arguments().mid(1)))
        return 1;
    const int rc = qapp.exec();
    app.ExitInstance();
    return rc;
}
