#pragma once
// A record that writes itself field by field through a binary writer and reads itself back in
// the same order. Records start with their layout version byte.
#include "base/Result.h"
#include "base/BinaryStream.h"

#include <cstdint>

namespace pg {

class IBinaryFormatData {
public:
    virtual ~IBinaryFormatData() = default;
    virtual std::uint8_t version() const = 0;
    virtual void Save(binary::Writer& writer) const = 0;
    virtual Result<void> Load(binary::Reader& reader) = 0;
};

} // namespace pg
