#pragma once
// One iconv conversion descriptor, closed on scope exit, and the loop that runs it.

#include <iconv.h>

#include <QByteArray>
#include <cerrno>

namespace sonelka::platform {

class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }
  // Back to the initial shift state, as after a sequence that could not be converted.
  void reset() const { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

// Converts from src on, appending to out, until the input ends or a sequence cannot be
// converted. Returns 0, or EILSEQ / EINVAL (cut off at the end) with src at the sequence.
inline int convertSome(const IconvHandle& cd, const char*& src, size_t& left, QByteArray& out) {
  char* in = const_cast<char*>(src);
  int error = 0;
  while (left > 0) {
    const qsizetype used = out.size();
    out.resize(used + static_cast<qsizetype>(left) * 4 + 16);
    char* dst = out.data() + used;
    size_t room = static_cast<size_t>(out.size() - used);
    const size_t result = iconv(cd.get(), &in, &left, &dst, &room);
    out.truncate(dst - out.data());
    if (result != static_cast<size_t>(-1)) break;
    if (errno != E2BIG) {
      error = errno;
      break;
    }
  }
  src = in;
  return error;
}

// The whole of bytes converted, or a null array when some of it cannot be.
inline QByteArray convertAll(const IconvHandle& cd, QByteArrayView bytes) {
  const char* src = bytes.data();
  size_t left = static_cast<size_t>(bytes.size());
  QByteArray out;
  if (convertSome(cd, src, left, out) != 0) {
    cd.reset();
    return {};
  }
  return out.isNull() ? QByteArray("") : out;
}

}  // namespace sonelka::platform
