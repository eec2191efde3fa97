/*
 * Turns the results of the durable layer into true or false with an error text and errno. The
 * calls go through Answer, apart from ExchangeUnsupported, which is passed straight on. Test
 * settings here are looked at before the durable layer is called.
 */
#include "platform/os/exchange.h"

#include <atomic>
#include <cerrno>

#include "platform/os/durable.h"
#include "platform/runtime/syserror.h"

namespace {

// Apart from the flag of the same name in durable, which this one leaves as it is.
std::atomic<bool> exchangeRefused{false};

std::function<int(const String&, const String&)>& RenameFault() {
  static std::function<int(const String&, const String&)> fault;
  return fault;
}

// An outcome not known on disk is false as well, like an unchanged one. errno is set last, as
// building the text may alter it.
bool Answer(const TDiskResult& r, const String& what, String* error) {
  if (r.Done()) return true;
  if (error) *error = SystemErrorText(r.error) + " [" + what + "]";
  errno = r.error;
  return false;
}

}  // namespace

bool ExchangePaths(const String& a, const String& b, String* error) {
  // EINVAL is one of the numbers ExchangeUnsupported accepts, so callers see a file system that
  // cannot swap.
  if (exchangeRefused.load()) return Answer({TDiskOutcome::Unchanged, EINVAL, {}, {}}, a + ", " + b, error);
  return Answer(durable::Exchange(a, b), a + ", " + b, error);
}

bool ExchangeUnsupported(int errnoValue) { return durable::ExchangeUnsupported(errnoValue); }

bool RenamePath(const String& from, const String& to, String* error) {
  if (RenameFault()) {
    if (const int code = RenameFault()(from, to))
      return Answer({TDiskOutcome::Unchanged, code, {}, {}}, from + ", " + to, error);
  }
  return Answer(durable::Rename(from, to), from + ", " + to, error);
}

bool SyncFolderNames(const String& folder, String* error) { return Answer(durable::SyncFolder(folder), folder, error); }

namespace exchange::testing {
void SetExchangeRefused(bool refused) { exchangeRefused.store(refused); }
void SetRenameFault(std::function<int(const String& from, const String& to)> fault) {
  RenameFault() = std::move(fault);
}
}  // namespace exchange::testing
