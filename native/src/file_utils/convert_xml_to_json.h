#pragma once

#include "app/app_handle.h"

#include <string_view>

namespace file_utils {

// convert_xml_to_json
//
// The JSON value of an XML text (null when no top-level element closes), or
// null after reporting "Error building JSON from XML: " and the reason. The
// mod scan calls it for every modDesc.xml it reads.
app::Json convert_xml_to_json(std::string_view xml);

} // namespace file_utils
