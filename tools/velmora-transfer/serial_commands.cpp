// Serial transfers of velmora-transfer. Not available in this build yet.
#include "console_owner.h"
#include "transfer_commands.h"

bool SerialDownload(const std::string&, const std::string&, ConsoleOwner& owner, TransferStats&)
{
    owner.ShowMessage("Serial transfers are not available in this build.");
    return false;
}

bool SerialUpload(const std::string&, const std::string&, ConsoleOwner& owner, TransferStats&, std::string&)
{
    owner.ShowMessage("Serial transfers are not available in this build.");
    return false;
}
