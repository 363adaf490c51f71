#pragma once
// What a transfer needs from whoever started it: the Download or Upload
// dialog in the editor, or the console in velmora-transfer.
//
// Workers and the ZMODEM engine call these from the worker thread. An
// implementation that owns widgets marshals to its own thread; ShowMessage
// returns only once the user has seen the message, as a message box would.

#include <cstdint>
#include <string>

enum class TransferEnd { Ok, Cancel };

class ITransferOwner {
public:
    virtual ~ITransferOwner() = default;

    // The cancel flag: set by the user, polled by the worker and the engine.
    virtual bool IsCancelled() const = 0;
    // Progress of the data phase in percent (0..100).
    virtual void SetProgress(int nPercent) = 0;
    // Total size in bytes of the file being sent (measured before the start).
    virtual uint32_t GetFileSize() const = 0;
    // A message the user must see (final result or failure).
    virtual void ShowMessage(const std::string& strText) = 0;
    // Ends the transfer's dialog with OK or Cancel.
    virtual void EndDialog(TransferEnd end) = 0;

    // Upload only: forget the choice to open the fetched file (after a
    // failure), and the finish step that hands the file to the caller.
    virtual void ClearOpenAfter() {}
    virtual void FinishUpload() {}
};
