#pragma once
// A simulated receiver on the USB driver endpoint (docs/usb-endpoint.md).
// It creates its device folder under ROOT/{class}/ with the `device`,
// `PIPE02` and `PIPE03` sockets, and answers as a receiver whose file system
// is a folder: db.dat is what an upload fetches, edit_db.dat what a download
// leaves behind (replaced atomically once the announced size has arrived).
//
// One thread serves every connection, one frame at a time, so the order of
// the log is the order in which the requests were answered.

#include "fileio/replacement_file.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct StbSimOptions {
    std::string strRoot{};                    // plays $VELMORA_USB_ROOT
    std::string strDir{};                     // the receiver's file system
    std::string strName = "velmora-stb-sim";  // the device folder's name
    FILE* pLog = nullptr;                     // a line per event, when set

    // Ways to misbehave, for tests.
    std::vector<uint32_t> refuseCodes{};        // I/O control codes answered with a failure
    std::vector<uint32_t> refuseRequests{};     // request codes answered with a failure
    std::vector<uint32_t> zeroCountRequests{};  // request codes answered with a count of 0
    std::vector<std::string> missingPipes{};    // pipe sockets not created
    bool bStaleFirst = false;                   // a dead interface folder sorts before ours
    bool bEmptyPipeRead = false;                // pipe reads succeed with 0 bytes
    bool bFailPipeOps = false;                  // pipe reads and writes fail
    int nMaxDeviceOpens = -1;                   // later `device` connections are refused
    int nVanishAfterChunks = -1;                // unplugged after this many chunk commands
    bool bSilent = false;                       // takes requests, never answers
    int nStallAfterChunks = -1;                 // stops answering after this many chunk commands
    std::optional<uint32_t> announcedDbSize{};  // the size query answers this instead
};

// One answered request, or a connection opened or closed.
struct StbSimEvent {
    int nConnection = 0;
    std::string strSocket;      // "device", "PIPE02", "PIPE03"
    std::string strOp;          // "open", "close", "ioctl", "read", "write"
    uint32_t nCode = 0;         // I/O control code
    uint32_t nRequest = 0;      // request code of the UsbRequest record
    uint32_t nLength = 0;       // record length, or bytes asked for or written
    std::vector<uint8_t> data;  // bytes a control write carried
    bool bOk = false;
    uint32_t nCount = 0;  // count in the reply
};

class CStbSimulator {
public:
    explicit CStbSimulator(StbSimOptions options);
    ~CStbSimulator();
    CStbSimulator(const CStbSimulator&) = delete;
    CStbSimulator& operator=(const CStbSimulator&) = delete;

    // Creates the folders and sockets. False (with a reason) on failure.
    bool Setup(std::string* pstrError = nullptr);
    // Serves until RequestStop, then removes the folders. Setup first.
    void Run();
    // Setup and Run on a thread of its own; Stop ends it.
    bool Start(std::string* pstrError = nullptr);
    void Stop();
    // Async-signal-safe: makes Run return soon.
    void RequestStop();

    std::string DeviceDir() const { return m_strDeviceDir; }
    std::string StaleDir() const { return m_strStaleDir; }

    int OpenConnections() const;
    int TotalConnections(const std::string& strSocket) const;
    std::vector<StbSimEvent> Events() const;
    // Waits until pred(events, open connections) holds; it is checked after
    // every event. False when the timeout passed first: the default is far
    // above what any event takes on a machine with every core busy.
    bool WaitUntil(const std::function<bool(const std::vector<StbSimEvent>&, int)>& pred,
                   std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    // Waits until every connection made so far has been closed.
    bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

private:
    struct Listener {
        int fd = -1;
        std::string strSocket;
    };
    struct Connection {
        int fd = -1;
        int nId = 0;
        std::string strSocket;
    };

    void Accept(Listener& listener);
    bool Serve(Connection& connection);  // false: drop the connection
    void CloseConnection(Connection& connection);
    void CloseAll();
    void Record(StbSimEvent event);
    void Vanish();
    void RemoveFolders();

    struct Reply {
        uint32_t nStatus = 1;
        uint32_t nCount = 0;
        std::vector<uint8_t> out;
    };
    Reply ControlRequest(const Connection& connection, uint32_t nCode,
                         const std::vector<uint8_t>& in, uint32_t nOutLength, StbSimEvent& event);
    Reply HeaderWrite(uint32_t nRequest, const std::vector<uint8_t>& data);
    Reply PipeWrite(const std::vector<uint8_t>& in);
    Reply PipeRead(uint32_t nOutLength);
    void FinishDownloadIfComplete();
    void DiscardDownload();

    StbSimOptions m_options;
    std::string m_strClassDir;
    std::string m_strDeviceDir;
    std::string m_strStaleDir;
    std::vector<Listener> m_listeners;
    std::vector<Connection> m_connections;
    int m_wakePipe[2] = {-1, -1};
    int m_nNextId = 1;
    int m_nDeviceOpens = 0;
    int m_nChunkCommands = 0;
    bool m_bStalled = false;
    bool m_bSetUp = false;
    std::thread m_thread;

    // Receiver state.
    CReplacementFile m_download;  // the new edit_db.dat being filled
    uint32_t m_nDownloadSize = 0;
    uint32_t m_nDownloadReceived = 0;
    bool m_bDownloadActive = false;
    std::optional<uint32_t> m_pendingWrite;  // chunk length announced for PIPE03
    std::vector<uint8_t> m_upload;           // db.dat as of the upload header
    size_t m_nUploadOffset = 0;
    bool m_bUploadActive = false;
    bool m_bReadArmed = false;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_nOpen = 0;
    std::vector<StbSimEvent> m_events;
};
