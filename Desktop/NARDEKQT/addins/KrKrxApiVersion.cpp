// The KRX API version a plug-in module was built for: the text of its ELF
// section ".krx_api_version", read from the file without loading it.
#include "KrAddinsImpl.h"
#include <QFile>
#include <cstring>
#include <elf.h>

namespace krkrxapiversion_detail {
// The bytes at [offset, offset + size) of the file; false when they lie
// outside it.
bool readAt(QFile& file, quint64 offset, void* data, quint64 size)
{
    const quint64 length = quint64(file.size());
    if (offset > length || size > length - offset || !file.seek(qint64(offset)))
        return false;
    return file.read(static_cast<char*>(data), qint64(size)) == qint64(size);
}
// The longest version text taken; a section may hold more (padding).
constexpr quint64 kMaxVersionLength = 256;
} // namespace krkrxapiversion_detail

QString ReadKrxApiVersion(const QString& path)
{
    using namespace krkrxapiversion_detail;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    Elf64_Ehdr header{};
    if (!readAt(file, 0, &header, sizeof(header)) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return QString();
    // Section names live in the section that e_shstrndx names; an index
    // kept elsewhere (SHN_XINDEX) or no sections: no version.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx == SHN_UNDEF ||
        header.e_shstrndx >= header.e_shnum)
        return QString();
    const auto section = [&](quint64 index, Elf64_Shdr& out) {
        return readAt(file, header.e_shoff + index * sizeof(Elf64_Shdr), &out, sizeof(out));
    };
    Elf64_Shdr names{};
    if (!section(header.e_shstrndx, names) || names.sh_type != SHT_STRTAB)
        return QString();
    QByteArray table(int(qMin<quint64>(names.sh_size, 1u << 20)), '\0');
    if (!readAt(file, names.sh_offset, table.data(), quint64(table.size())))
        return QString();
    static const char kName[] = ".krx_api_version";
    for (quint64 i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr candidate{};
        if (!section(i, candidate) || candidate.sh_name >= quint64(table.size()))
            continue;
        if (std::strcmp(table.constData() + candidate.sh_name, kName) != 0 || candidate.sh_type == SHT_NOBITS)
            continue;
        QByteArray text(int(qMin<quint64>(candidate.sh_size, kMaxVersionLength)), '\0');
        if (!readAt(file, candidate.sh_offset, text.data(), quint64(text.size())))
            return QString();
        const int end = text.indexOf('\0');
        return QString::fromUtf8(end < 0 ? text : text.left(end));
    }
    return QString();
}
