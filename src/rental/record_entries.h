#pragma once
// The deposit and loan records own the entries they post: the ledger refuses
// hand changes to a deposit's receipt or movement, a loan's opening entry or
// a loan payment, naming the record and the screen that changes it.

namespace quilby {

// Tells the ledger that deposits and loans own their entries. Call at start-up.
void install_rental_hooks();

}  // namespace quilby
