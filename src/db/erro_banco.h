#pragma once

#include <stdexcept>

namespace fiscalis {

// A failure of the database or of reading a query's row; the text carries the
// server's own message where there is one.
class ErroBanco : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace fiscalis
