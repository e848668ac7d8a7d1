#pragma once

#include <wx/string.h>

#include <cstdint>

// The dictionary key of an object: index << 16 | subindex.
constexpr uint32_t objectKey(uint16_t index, uint8_t subindex) {
    return static_cast<uint32_t>(index) << 16 | subindex;
}

// One row of the built-in table, as constant data.
struct ObjectInfoRow {
    uint32_t key;
    int16_t dataType;
    int16_t secondType;
    char format;
    const char* name;
};

// One object or sub-object of the dictionary. dataType is the CiA 301 data
// type index (-1 for a record's head row and for default entries); only the
// name is read by the decoders, the rest is carried with the entry.
class ObjectInfo {
public:
    ObjectInfo(uint32_t key, int16_t dataType, int16_t secondType, char format, wxString name)
        : key(key),
          dataType(dataType),
          secondType(secondType),
          format(format),
          name(std::move(name)) {}
    explicit ObjectInfo(const ObjectInfoRow& row)
        : ObjectInfo(row.key, row.dataType, row.secondType, row.format,
                     wxString::FromAscii(row.name)) {}

    const uint32_t key;
    const int16_t dataType;
    const int16_t secondType;
    const char format;
    const wxString name;
};

// The built-in table: 552 rows.
extern const ObjectInfoRow objectTable[];
extern const uint32_t objectTableSize;
