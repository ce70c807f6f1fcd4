/*
 * Connects the property and day-count functions to HTTP. Each handler that takes a body has it
 * read and checked first, then enters get_db for the database work, and answers with JSON or a
 * plain success. Refusals are thrown as exceptions and are not caught here, so a handler that
 * reaches its return has done its work.
 */
#include "ledger/property_routes.h"

#include "base/refusal.h"
#include "ledger/json_body.h"
#include "ledger/properties.h"
#include "ledger/property_days.h"
#include "vault/get_db.h"

namespace quilby {

namespace {

// An unrecorded count goes out as JSON null, not as 0.
Json optional_json(const std::optional<std::int64_t>& value) { return value ? Json(*value) : Json(); }

Answer list_properties(Request&) {
  return Answer::json(get_db([](SQLite::Database& db) { return Json(list_property_names(db)); }));
}

// Absent and null read as no name, which the domain refuses.
std::string segment_name(const Json& body) {
  auto it = body.find("name");
  if (it == body.end() || it->is_null()) return {};
  if (!it->is_string()) throw bad_request("Segment name must be text.");
  return it->get<std::string>();
}

Answer create_property(Request& request) {
  // The body is read before get_db, so a malformed one is refused without any database work.
  const std::string name = segment_name(object_body(request));
  get_db([&](SQLite::Database& db) { add_property(db, name); });
  return Answer::success();
}

Answer remove_property(Request& request) {
  const std::string& name = request.param("name");
  // A name that matches no property still answers success, because delete_property ignores it.
  get_db([&](SQLite::Database& db) { delete_property(db, name); });
  return Answer::success();
}

Answer property_details(Request&) {
  Json properties = get_db([](SQLite::Database& db) {
    // Starting from an array makes an empty result answer [] instead of null.
    Json list = Json::array();
    for (const PropertyDetails& p : list_property_details(db)) {
      list.push_back({{"name", p.name}, {"address", p.address}, {"type_code", p.type_code}});
    }
    return list;
  });
  // The type codes come from a constant table, so they are built outside get_db.
  Json type_codes = Json::array();
  for (const PropertyType& type : PROPERTY_TYPE_CODES) type_codes.push_back({{"code", type.code}, {"label", type.label}});
  return Answer::json({{"properties", properties}, {"type_codes", type_codes}});
}

Answer save_details(Request& request) {
  const PropertyDetails details = property_details_input(object_body(request));
  get_db([&](SQLite::Database& db) { save_property_details(db, details); });
  return Answer::success();
}

Answer property_days(Request& request) {
  const std::int64_t year = property_days_year(request.query_value("year"));
  Json days = get_db([&](SQLite::Database& db) {
    Json list = Json::array();
    for (const PropertyDays& d : list_property_days(db, year)) {
      list.push_back({{"property_tag", d.property_tag},
                      {"fair_days", optional_json(d.fair_days)},
                      {"personal_days", optional_json(d.personal_days)}});
    }
    return list;
  });
  // The year is sent back because the caller may have left it out and needs to know which one was
  // chosen.
  return Answer::json({{"year", year}, {"days", days}});
}

Answer save_days(Request& request) {
  const PropertyDays days = property_days_input(object_body(request));
  get_db([&](SQLite::Database& db) { save_property_days(db, days); });
  return Answer::success();
}

}  // namespace

void register_property_routes(Router& r) {
  // The middle text is not always the handler's own name: save_details is registered as
  // save_property_details, and remove_property as delete_property.
  r.get("/api/properties",               "list_properties",       list_properties);
  r.post("/api/properties",              "create_property",       create_property);
  r.get("/api/properties/details",       "property_details",      property_details);
  r.post("/api/properties/details",      "save_property_details", save_details);
  r.del("/api/properties/<path:name>",   "delete_property",       remove_property);
  r.get("/api/property-days",            "property_days",         property_days);
  r.post("/api/property-days",           "save_property_days",    save_days);
}

}  // namespace quilby
