// The user's login name: the account of the effective user id, else the
// environment's USER or LOGNAME; empty when none is known.
#include "KrUtils.h"
#include <pwd.h>
#include <unistd.h>
#include <vector>

CKrString CKrUtilsBase::getUserName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return CKrString(QString::fromLocal8Bit(found->pw_name));
    for (const char* name : {"USER", "LOGNAME"}) {
        const CKrString value = getenv(CKrString(QLatin1String(name)));
        if (!value.isEmpty())
            return value;
    }
    return CKrString();
}
