#include "rtl/FileUtils.h"

#include "rtl/Exceptions.h"

#include <cerrno>

Cardinal ErrnoToOSError(int Errno) {
    switch (Errno) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EWOULDBLOCK: return 32;
    case EEXIST: return 183;
    case EINVAL: return 87;
    case ENOSPC: return 112;
    case ENAMETOOLONG: return 206;
    case ENOTEMPTY: return 145;
    default: return 1;
    }
}
