#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace glintfold::test {

struct PngChunk {
    QByteArray type;
    QByteArray data;
    bool crcOk = false;
};

// The chunks of a PNG file in order; none when the signature or a length is wrong.
[[nodiscard]] std::optional<QList<PngChunk>> pngChunks(const QByteArray& png);

// The IDAT data of a PNG inflated with an independent decoder that checks the Adler-32; none when the
// zlib stream is broken.
[[nodiscard]] std::optional<QByteArray> inflatedImageData(const QByteArray& png, qsizetype expectedSize);

} // namespace glintfold::test
