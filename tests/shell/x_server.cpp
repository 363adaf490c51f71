/*
 * Runs a private Xvfb server for tests, restricted to clients that present a random cookie. Start
 * writes the cookie to an authority file under ":0", starts Xvfb with that file, reads the display
 * number Xvfb prints once it accepts clients, and then adds the cookie again under that number for
 * clients to find. AddTo points a client's environment at the server. SaveScreenshot connects with
 * the same cookie and writes a window's pixels to a PNG file. The destructor stops the server.
 */
#include "x_server.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Limits both the wait for xauth and each wait for Xvfb to start or print its display number.
constexpr int kStartTimeoutMs = 30000;

// Adds the cookie for display to the authority file.
bool AddCookie(const QString& file, const QString& display, const QByteArray& cookie,
               QString* pError)
{
    // xauth's "." is its short form for the MIT-MAGIC-COOKIE-1 protocol, and the cookie is passed
    // as hex. A timeout, crash or nonzero exit is reported with xauth's standard error. The
    // process is then killed and waited for so that none is left running.
    QProcess xauth;
    xauth.start(QStringLiteral("xauth"),
                {QStringLiteral("-q"), QStringLiteral("-f"), file, QStringLiteral("add"), display,
                 QStringLiteral("."), QString::fromLatin1(cookie.toHex())});
    if (!xauth.waitForFinished(kStartTimeoutMs) || xauth.exitStatus() != QProcess::NormalExit ||
        xauth.exitCode() != 0) {
        *pError = QStringLiteral("xauth failed: ") + xauth.errorString() + u' ' +
                  QString::fromLocal8Bit(xauth.readAllStandardError());
        xauth.kill();
        xauth.waitForFinished(kStartTimeoutMs);
        return false;
    }
    return true;
}

}  // namespace

// The server is asked to stop first and killed only if it has not exited within 10 seconds.
XServer::~XServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(10000)) {
        m_server.kill();
        m_server.waitForFinished(10000);
    }
}

bool XServer::Start(const QString& folder, QString* pError)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        *pError = QStringLiteral("Xvfb is not installed");
        return false;
    }

    // The server reads every cookie of its file whatever display the entry
    // names; clients look theirs up by display number, added once it is known.
    m_cookie.resize(16);
    for (char& c : m_cookie)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    m_strAuthFile = QDir(folder).filePath(QStringLiteral("Xauthority"));
    if (!AddCookie(m_strAuthFile, QStringLiteral(":0"), m_cookie, pError))
        return false;

    // Its messages go to a file: nobody drains a pipe while the test runs.
    const QString log = QDir(folder).filePath(QStringLiteral("Xvfb.log"));
    // Only standard error goes to the log. Standard output stays a pipe because it carries the
    // display number.
    m_server.setStandardErrorFile(log);
    // "-displayfd 1" has Xvfb choose a free display and write its number to standard output.
    // "-nolisten tcp" limits it to local connections.
    m_server.start(xvfb,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-auth"),
                    m_strAuthFile, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-noreset"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24")});
    if (!m_server.waitForStarted(kStartTimeoutMs)) {
        *pError = QStringLiteral("Xvfb does not start: ") + m_server.errorString();
        return false;
    }
    // The server writes its display number and a newline once it accepts
    // clients.
    QByteArray number;
    // The number may arrive in pieces, so output is collected until a newline appears. On a
    // timeout, the error includes up to the last 2000 bytes of the log.
    while (!number.contains('\n')) {
        if (!m_server.waitForReadyRead(kStartTimeoutMs)) {
            QFile messages(log);
            *pError = QStringLiteral("Xvfb gave no display: ") +
                      (messages.open(QIODevice::ReadOnly)
                               ? QString::fromLocal8Bit(messages.readAll().right(2000))
                               : m_server.errorString());
            return false;
        }
        number += m_server.readAllStandardOutput();
    }
    bool bOk = false;
    // trimmed drops the newline before parsing. For output "5\n", the display becomes ":5".
    const int n = number.trimmed().toInt(&bOk);
    if (!bOk || n < 0) {
        *pError = QStringLiteral("Xvfb gave no display number: ") + QString::fromLatin1(number);
        return false;
    }
    m_strDisplay = QStringLiteral(":%1").arg(n);
    // Clients look up their cookie by display number, so it is added again under the real display.
    return AddCookie(m_strAuthFile, m_strDisplay, m_cookie, pError);
}

// Sets DISPLAY and XAUTHORITY so that a client started with env finds the server and its cookie.
void XServer::AddTo(QProcessEnvironment& env) const
{
    env.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    env.insert(QStringLiteral("XAUTHORITY"), m_strAuthFile);
}

bool XServer::SaveScreenshot(const QString& path, uint32_t window, QString* pError) const
{
    // Both are copied into local arrays because xcb_auth_info_t takes non-const pointers.
    QByteArray authName("MIT-MAGIC-COOKIE-1");
    QByteArray cookie = m_cookie;
    xcb_auth_info_t auth{static_cast<int>(authName.size()), authName.data(),
                         static_cast<int>(cookie.size()), cookie.data()};
    int nScreen = 0;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> conn(
            xcb_connect_to_display_with_auth_info(m_strDisplay.toLatin1().constData(), &auth,
                                                  &nScreen),
            xcb_disconnect);
    if (xcb_connection_has_error(conn.get())) {
        *pError = QStringLiteral("cannot connect to ") + m_strDisplay;
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(conn.get());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    // Window 0 means the root window, which captures the whole screen.
    if (window == 0)
        window = screen->root;

    // Xvfb's 24-bit screen keeps 32-bit pixels in the client's byte order,
    // which is what QImage's RGB32 is on this machine.
    bool bFormat = false;
    // Looks for a pixmap format of the root depth that uses 32 bits per pixel. Together with depth
    // 24 and LSB-first byte order, this is the layout QImage::Format_RGB32 reads.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        bFormat =
                bFormat || (it.data->depth == screen->root_depth && it.data->bits_per_pixel == 32);
    if (screen->root_depth != 24 || !bFormat ||
        setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        *pError = QStringLiteral("unexpected screen format");
        return false;
    }

    std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)> geometry(
            xcb_get_geometry_reply(conn.get(), xcb_get_geometry(conn.get(), window), nullptr),
            std::free);
    if (!geometry) {
        *pError = QStringLiteral("no such window");
        return false;
    }
    // The plane mask ~0u asks for all bit planes of the window's full area.
    std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> image(
            xcb_get_image_reply(conn.get(),
                                xcb_get_image(conn.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              geometry->width, geometry->height, ~0u),
                                nullptr),
            std::free);
    const int nBytes = image ? xcb_get_image_data_length(image.get()) : 0;
    // A 200 by 100 window needs at least 80000 bytes (4 per pixel).
    if (!image || nBytes < geometry->width * geometry->height * 4) {
        *pError = QStringLiteral("cannot read the window's pixels");
        return false;
    }
    // The QImage uses the reply's buffer without copying it, with a stride of width * 4. The
    // buffer lives until the function returns, after the save.
    const QImage shot(xcb_get_image_data(image.get()), geometry->width, geometry->height,
                      geometry->width * 4, QImage::Format_RGB32);
    if (!shot.save(path, "PNG")) {
        *pError = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}
