/*
 * Moves bytes between callers and a growing memory buffer, where reading and writing share one
 * position. The buffer calls on the base class turn a short transfer into an exception.
 */
#include "platform/runtime/streams.h"

#include <algorithm>
#include <cstring>

void TStream::ReadBuffer(void* Buffer, long long Count) {
  if (Count > 0 && Read(Buffer, Count) != Count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, long long Count) {
  if (Count > 0 && Write(Buffer, Count) != Count) throw EStreamError("Stream write error");
}

long long TMemoryStream::Read(void* Buffer, long long Count) {
  // Past the end the difference is negative: size 10 and position 12 give -2, clamped to 0.
  long long n = std::clamp(Size() - pos_, 0LL, std::max(Count, 0LL));
  if (n > 0) std::memcpy(Buffer, data_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

long long TMemoryStream::Write(const void* Buffer, long long Count) {
  if (Count <= 0) return 0;
  size_t end = static_cast<size_t>(pos_ + Count);
  // A gap left by SetPosition beyond the end is filled with zeros.
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + pos_, Buffer, static_cast<size_t>(Count));
  pos_ += Count;
  return Count;
}

void TMemoryStream::SetPosition(long long Pos) {
  if (Pos < 0) throw EStreamError("Invalid stream position");
  pos_ = Pos;
}

void TMemoryStream::Clear() {
  data_.clear();
  pos_ = 0;
}
