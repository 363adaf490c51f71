#pragma once
// XServer: an Xvfb of the test's own. The server picks a free display number
// itself (-displayfd), so tests can run side by side; clients need the cookie
// in AuthFile(), so nothing else on the machine can talk to it. The server
// ends with the object.
//
//   XServer x;
//   if (!x.Start(dir.path(), &error)) GTEST_SKIP() << error;
//   x.AddTo(env);                 // DISPLAY and XAUTHORITY for a client
//   x.SaveScreenshot(png, window, &error);

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <cstdint>

class QProcessEnvironment;

class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts the server with a fresh cookie kept in folder. False, with the
    // reason, when no server could be started.
    bool Start(const QString& folder, QString* pError);

    QString Display() const { return m_strDisplay; }  // ":N"
    QString AuthFile() const { return m_strAuthFile; }

    // Points a client's environment at this server.
    void AddTo(QProcessEnvironment& env) const;

    // Saves what a window shows (0: the whole screen) as a PNG file.
    bool SaveScreenshot(const QString& path, uint32_t window, QString* pError) const;

private:
    QProcess m_server;
    QString m_strDisplay;
    QString m_strAuthFile;
    QByteArray m_cookie;
};
