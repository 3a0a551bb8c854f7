/*
 * Converts between std::string and QString. ToQt decodes UTF-8, and if the bytes are not valid
 * UTF-8 it maps each byte through platform::AnsiCodePoint instead; FromQt always encodes UTF-8.
 */
#include "vcl/text.h"

#include <QStringDecoder>

#include "platform/ansi_text.h"

namespace vcl {

QString ToQt(std::string_view text) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString result = utf8.decode(QByteArrayView(text.data(), qsizetype(text.size())));
  if (!utf8.hasError()) return result;
  // The partial result is dropped, and each byte then becomes exactly one code point.
  result.clear();
  for (unsigned char c : text) {
    const char32_t u = platform::AnsiCodePoint(c);
    result.append(QString::fromUcs4(&u, 1));
  }
  return result;
}

std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace vcl
