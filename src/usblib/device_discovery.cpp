#include "usblib/device_discovery.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

char g_szDevicePath[kDevicePathSize];

namespace {

// Members of the class folder; empty when the class has no present device.
UsbDeviceInfoSet GetClassDevices()
{
    UsbDeviceInfoSet infoSet;
    infoSet.strClassDir = UsbInterfaceClassDir();
    DIR* pDir = ::opendir(infoSet.strClassDir.c_str());
    if (pDir == nullptr)
        return infoSet;
    while (dirent* pEntry = ::readdir(pDir)) {
        if (std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0)
            infoSet.members.emplace_back(pEntry->d_name);
    }
    ::closedir(pDir);
    std::sort(infoSet.members.begin(), infoSet.members.end());
    return infoSet;
}

}  // namespace

std::string UsbInterfaceClassDir()
{
    // Read at every discovery, so a test or a bridge started later is seen.
    const char* pszRoot = std::getenv("VELMORA_USB_ROOT");
    std::string strRoot = (pszRoot != nullptr && *pszRoot != '\0') ? pszRoot : kUsbDefaultRoot;
    while (strRoot.size() > 1 && strRoot.back() == '/')
        strRoot.pop_back();
    return strRoot + "/" + kUsbInterfaceClass;
}

UsbHandle OpenDeviceInterface(const UsbDeviceInfoSet& infoSet, size_t nMember)
{
    if (nMember >= infoSet.members.size())
        return kInvalidUsbHandle;
    // The interface's detail: its path, which must fit the buffer with room
    // for nothing else; a longer one cannot be named and is skipped.
    std::string strPath = infoSet.strClassDir + "/" + infoSet.members[nMember];
    if (strPath.size() >= kDevicePathSize)
        return kInvalidUsbHandle;
    std::memcpy(g_szDevicePath, strPath.c_str(), strPath.size() + 1);
    return UsbOpenPath((strPath + "/device").c_str());
}

UsbHandle OpenTargetDevice()
{
    UsbDeviceInfoSet infoSet = GetClassDevices();
    for (size_t i = 0; i < infoSet.members.size(); ++i) {
        // An entry that is not a folder is not an interface: enumeration of
        // that index fails, and the search goes on with the next one.
        struct stat st {};
        std::string strMember = infoSet.strClassDir + "/" + infoSet.members[i];
        if (::stat(strMember.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        UsbHandle h = OpenDeviceInterface(infoSet, i);
        if (h != kInvalidUsbHandle)
            return h;
    }
    return kInvalidUsbHandle;
}
