/*
 * Puts the separate groups of rental routes behind one call, handing the same router to each, so
 * that start-up has one function to call.
 */
#include "rental/rental_routes.h"

#include "rental/attachment_routes.h"
#include "rental/deposit_routes.h"
#include "rental/depreciation_routes.h"
#include "rental/loan_routes.h"
#include "rental/mileage_routes.h"

namespace quilby {

void register_rental_routes(Router& router) {
  register_depreciation_routes(router);
  register_deposit_routes(router);
  register_loan_routes(router);
  register_attachment_routes(router);
  register_mileage_routes(router);
}

}  // namespace quilby
