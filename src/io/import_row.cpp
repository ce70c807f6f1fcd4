#include "io/import_row.h"

namespace quilby {

Json import_row_json(const ImportRow& row) {
  Json out = {
      {"type", row.type},         {"date", row.date},       {"num", row.num},
      {"name", row.name},         {"memo", row.memo},       {"account", row.account},
      {"split", row.split},       {"property", row.property}, {"amount", from_cents(row.amount)},
      {"cleared", row.cleared},
  };
  if (row.fitid) out["fitid"] = *row.fitid;
  return out;
}

}  // namespace quilby
