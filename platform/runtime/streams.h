#pragma once
// Byte streams: the binary data a component streams itself in a form
// description goes through these.
#include <cstdint>
#include <vector>

#include "platform/runtime/system.h"

class EStreamError : public Exception {
  using Exception::Exception;
};

class TStream {
public:
  virtual ~TStream() = default;
  // Bytes actually moved; may be fewer than asked at the end.
  virtual long long Read(void* Buffer, long long Count) = 0;
  virtual long long Write(const void* Buffer, long long Count) = 0;
  virtual long long Size() const = 0;
  virtual long long Position() const = 0;
  virtual void SetPosition(long long Pos) = 0;
  // All or an EStreamError.
  void ReadBuffer(void* Buffer, long long Count);
  void WriteBuffer(const void* Buffer, long long Count);
};

class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
  long long Read(void* Buffer, long long Count) override;
  long long Write(const void* Buffer, long long Count) override;
  long long Size() const override { return static_cast<long long>(data_.size()); }
  long long Position() const override { return pos_; }
  void SetPosition(long long Pos) override;
  const std::vector<std::uint8_t>& Bytes() const { return data_; }
  void Clear();

private:
  std::vector<std::uint8_t> data_;
  long long pos_ = 0;
};
