#pragma once
// The localisation meta document: when the localisation table last changed. The one document
// that takes its version from its own text: Parse sets Version to "lastupdate" too.
#include "data/library/IVersionedData.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pg {

class MetaInfo : public IVersionedData {
public:
    std::int64_t Timestamp = 0;

    bool Parse(std::string_view json) override;
    std::string ToJson() const;
};

} // namespace pg
