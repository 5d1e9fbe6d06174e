/*
 * Maps a drive type to a fixed, untranslated word; Missing and values outside the enum both reach
 * the final return instead of a case's own.
 */
#include "core/drives.h"

namespace zarnik {

std::string DriveTypeName(DriveType type) {
    switch (type) {
        case DriveType::Removable:
            return "floppy";
        case DriveType::Fixed:
            return "hard";
        case DriveType::Remote:
            return "network";
        case DriveType::CdRom:
            return "cdrom";
        case DriveType::Ram:
            return "ram";
        case DriveType::Missing:
            break;
    }
    return "does not exist";
}

}  // namespace zarnik
