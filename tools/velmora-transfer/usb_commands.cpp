// USB transfers of velmora-transfer. Not available in this build yet.
#include "console_owner.h"
#include "transfer_commands.h"

bool UsbDownload(const std::string&, ConsoleOwner& owner, TransferStats&)
{
    owner.ShowMessage("USB transfers are not available in this build.");
    return false;
}

bool UsbUpload(const std::string&, ConsoleOwner& owner, TransferStats&, std::string&)
{
    owner.ShowMessage("USB transfers are not available in this build.");
    return false;
}
