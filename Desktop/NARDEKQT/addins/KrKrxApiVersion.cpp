// What an add-in module file is, read from the file without loading it:
// whether it is a shared object of this platform (64-bit little-endian
// ELF), the entries its dynamic symbol table defines, and the KRX API
// version of its ELF section ".krx_api_version".
#include "KrAddinsImpl.h"
#include "KrAddin.h"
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
// The most of a string table or symbol table read.
constexpr quint64 kMaxTable = quint64(16) << 20;

// A section's bytes (at most kMaxTable of them); empty when they lie
// outside the file.
QByteArray sectionBytes(QFile& file, const Elf64_Shdr& section)
{
    QByteArray bytes(int(qMin<quint64>(section.sh_size, kMaxTable)), '\0');
    if (!readAt(file, section.sh_offset, bytes.data(), quint64(bytes.size())))
        return QByteArray();
    return bytes;
}

// The text at offset of a string table; empty past its end.
QByteArray tableText(const QByteArray& table, quint64 offset)
{
    if (offset >= quint64(table.size()))
        return QByteArray();
    const int start = int(offset);
    const int end = table.indexOf('\0', start);
    return table.mid(start, end < 0 ? -1 : end - start);
}
} // namespace krkrxapiversion_detail

KrModuleFacts KrInspectModule(const QString& path)
{
    using namespace krkrxapiversion_detail;
    KrModuleFacts facts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return facts;
    facts.exists = true;
    Elf64_Ehdr header{};
    if (!readAt(file, 0, &header, sizeof(header)) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_type != ET_DYN)
        return facts;
    facts.sharedObject = true;
    // Section names live in the section that e_shstrndx names; an index
    // kept elsewhere (SHN_XINDEX) or no sections: nothing more is known.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx == SHN_UNDEF ||
        header.e_shstrndx >= header.e_shnum)
        return facts;
    const auto section = [&](quint64 index, Elf64_Shdr& out) {
        return readAt(file, header.e_shoff + index * sizeof(Elf64_Shdr), &out, sizeof(out));
    };
    Elf64_Shdr names{};
    if (!section(header.e_shstrndx, names) || names.sh_type != SHT_STRTAB)
        return facts;
    const QByteArray nameTable = sectionBytes(file, names);
    for (quint64 i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr candidate{};
        if (!section(i, candidate))
            continue;
        if (candidate.sh_type == SHT_DYNSYM && candidate.sh_entsize == sizeof(Elf64_Sym) &&
            candidate.sh_link < header.e_shnum) {
            // The entries the module defines (an undefined symbol of that
            // name is one it wants from elsewhere).
            Elf64_Shdr strings{};
            if (!section(candidate.sh_link, strings) || strings.sh_type != SHT_STRTAB)
                continue;
            const QByteArray symbolNames = sectionBytes(file, strings);
            const QByteArray symbols = sectionBytes(file, candidate);
            for (int at = 0; at + int(sizeof(Elf64_Sym)) <= symbols.size(); at += int(sizeof(Elf64_Sym))) {
                Elf64_Sym symbol{};
                std::memcpy(&symbol, symbols.constData() + at, sizeof(symbol));
                if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(symbol.st_info) != STT_FUNC)
                    continue;
                const QByteArray name = tableText(symbolNames, symbol.st_name);
                if (name == KRX_ENTRY_NAME)
                    facts.pluginEntry = true;
                else if (name == KR_ADDIN_ENTRY_NAME)
                    facts.addinEntry = true;
            }
            continue;
        }
        if (tableText(nameTable, candidate.sh_name) != ".krx_api_version" || candidate.sh_type == SHT_NOBITS)
            continue;
        QByteArray text(int(qMin<quint64>(candidate.sh_size, kMaxVersionLength)), '\0');
        if (!readAt(file, candidate.sh_offset, text.data(), quint64(text.size())))
            continue;
        const int end = text.indexOf('\0');
        facts.krxApiVersion = QString::fromUtf8(end < 0 ? text : text.left(end));
    }
    return facts;
}

QString ReadKrxApiVersion(const QString& path)
{
    return KrInspectModule(path).krxApiVersion;
}

const QStringList& KrKnownKrxApiVersions()
{
    static const QStringList versions{QStringLiteral("2025_20")};
    return versions;
}
