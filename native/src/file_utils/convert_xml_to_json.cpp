/*
 * Turns XML text into a JSON value, reporting a failed conversion and answering null for it.
 */
#include "file_utils/convert_xml_to_json.h"

#include "app/report.h"
#include "common/log/log.h"
#include "support/xml/to_json.h"

namespace file_utils {

app::Json convert_xml_to_json(std::string_view xml) {
    support::log::info(app::target_file_utils, "convert_xml_to_json");
    auto value = support::xml::to_json(xml);
    if (!value) {
        app::report(app::target_file_utils, "Error building JSON from XML: ", value.error());
        return nullptr;
    }
    // Moves the value out of the result, sparing a copy.
    return std::move(value).value();
}

} // namespace file_utils
