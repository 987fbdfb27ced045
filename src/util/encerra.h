// A failure that ends a whole run: no guarded section may swallow it, since
// going on would write a broken or unwanted file (the output failed, the user
// cancelled, the declarant is missing, the database is gone). The errors that
// mean this carry this mark besides their own type.
#pragma once

namespace fiscalis {

class EncerraGeracao {
  public:
    virtual ~EncerraGeracao() = default;
};

}  // namespace fiscalis
