/*
 * Turns JPEG bytes into a QImage and back through libjpeg, with libjpeg's errors coming out as
 * JpegError. In both directions the outer function installs the error callbacks, and a helper
 * holding a setjmp makes the libjpeg calls; a callback that meets an error jumps back into that
 * helper, which returns a plain status. The outer function then destroys the libjpeg object and
 * only afterwards throws, so the cleanup is not skipped. Decoding takes two such helpers, because
 * the QImage between them needs the output size that the first one works out.
 */
#include "platform/jpeg.h"

#include "platform/errors.h"
#include "platform/filereader.h"
#include "platform/filewriter.h"

#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace orv {

namespace {

// libjpeg's own buffers: a progressive picture keeps the coefficients of the whole image,
// whatever the scale it is decoded at.
constexpr long MaxDecoderMemory = 256l << 20;
// A progressive file can repeat its scans without end, each pass costing a full decode.
constexpr int MaxScans = 500;

// libjpeg's default handler calls exit(); ours jumps back and the caller throws.
struct ErrorManager {
    // Must stay the first member: the callbacks get a pointer to this part and cast it to the
    // whole ErrorManager.
    jpeg_error_mgr pub;
    // Valid only while the function that called setjmp is still running, so each helper sets it
    // anew before its first libjpeg call.
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    // The text is formatted before the jump, while libjpeg's message code and parameters are at
    // hand; the caller reads it from here when it builds the exception.
    info->err->format_message(info, err->message);
    longjmp(err->jump, 1);
}

// Warnings (level -1) are corrupt or truncated data: treated as errors, so a damaged
// picture is never shown half grey.
void onMessage(j_common_ptr info, int level) {
    // Levels of 0 and above are trace messages and are dropped.
    if (level < 0)
        onError(info);
}

void onProgress(j_common_ptr info) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(info);
    // Scan 501 is the first one refused. The jump lands in whichever helper is running, so the
    // file is reported as damaged, with this text as the detail.
    if (info->is_decompressor && cinfo->input_scan_number > MaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", MaxScans);
        longjmp(err->jump, 1);
    }
}

void installErrors(jpeg_common_struct* info, ErrorManager* err) {
    // jpeg_std_error fills in the whole table, so our two handlers have to be put in after it. The
    // default format_message stays, and onError uses it.
    info->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = onError;
    err->pub.emit_message = onMessage;
    err->message[0] = 0;
}

// Chooses the smallest scale n/8 whose output still covers the size asked for; nothing to
// cover is the full size.
void chooseScale(jpeg_decompress_struct* cinfo, unsigned coverWidth, unsigned coverHeight) {
    cinfo->scale_denom = 8;
    const bool full = coverWidth == 0 || coverHeight == 0;
    // For a 4000 x 3000 picture that must cover 1000 x 700, n = 1 gives 500 x 375, too small, and
    // n = 2 gives 1000 x 750, which is taken. When even 8/8 does not cover, the loop ends with n =
    // 8 still set, so the picture comes out at its own size.
    for (unsigned n = full ? 8 : 1; n <= 8; ++n) {
        cinfo->scale_num = n;
        jpeg_calc_output_dimensions(cinfo);
        if (cinfo->output_width >= coverWidth && cinfo->output_height >= coverHeight)
            return;
    }
}

// Failed leaves the reason in the ErrorManager, TooLarge leaves the refused size in cinfo's output
// fields. In all three cases the caller still has to destroy cinfo.
enum class Start { Ready, Failed, TooLarge };

// The functions holding a setjmp keep only plain data in their frames.
Start startDecode(jpeg_decompress_struct* cinfo, ErrorManager* err, jpeg_progress_mgr* progress,
                  const unsigned char* data, unsigned long size, unsigned coverWidth,
                  unsigned coverHeight) {
    if (setjmp(err->jump))
        return Start::Failed;
    // Clears the struct but keeps its err pointer, so the error callbacks are installed before
    // this call, while the memory limit and the progress monitor can only be set after it.
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = MaxDecoderMemory;
    progress->progress_monitor = onProgress;
    cinfo->progress = progress;
    jpeg_mem_src(cinfo, data, size);
    jpeg_read_header(cinfo, TRUE);
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so readLines does that last step.
    // Both output formats take 4 bytes a pixel, so a row fits a line of the RGB32 image either
    // way.
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK)
        cinfo->out_color_space = JCS_CMYK;
    else
        cinfo->out_color_space = JCS_EXT_BGRX; // the byte order of RGB32 on little endian
    // Needs the header read, and sets the output size tested next. The limit is thus on the scaled
    // picture: 16384 x 8192 is refused at full size but passes at 4/8, as 8192 x 4096 is exactly
    // the limit.
    chooseScale(cinfo, coverWidth, coverHeight);
    // Before libjpeg or we allocate anything for the picture itself.
    if (qint64(cinfo->output_width) * cinfo->output_height > MaxPicturePixels)
        return Start::TooLarge;
    // For a file of several scans this reads all of them, so it is here that the scan limit and
    // the memory limit mostly take effect.
    jpeg_start_decompress(cinfo);
    return Start::Ready;
}

bool readLines(jpeg_decompress_struct* cinfo, ErrorManager* err, unsigned char* bits,
               long bytesPerLine) {
    if (setjmp(err->jump))
        return false;
    const bool cmyk = cinfo->out_color_space == JCS_CMYK;
    const unsigned width = cinfo->output_width;
    while (cinfo->output_scanline < cinfo->output_height) {
        // Taken before the read, which moves output_scanline on. The step is bytesPerLine, not 4 *
        // width, as the image decides how long its lines are.
        unsigned char* line = bits + long(cinfo->output_scanline) * bytesPerLine;
        JSAMPROW row = line;
        jpeg_read_scanlines(cinfo, &row, 1);
        if (cmyk) {
            // Adobe writes inverted CMYK; convert in place to BGRX.
            for (unsigned x = 0; x < width; ++x) {
                unsigned char* p = line + 4 * x;
                const int k = p[3];
                // The stored values are already inverted, so colour times black gives the light
                // directly: bytes 200, 100, 50, 128 give r = 100, g = 50, b = 25 and are written
                // back as 25, 50, 100, 255. All three are worked out before p is overwritten.
                const unsigned char r = (unsigned char)(p[0] * k / 255);
                const unsigned char g = (unsigned char)(p[1] * k / 255);
                const unsigned char b = (unsigned char)(p[2] * k / 255);
                p[0] = b;
                p[1] = g;
                p[2] = r;
                p[3] = 0xff;
            }
        }
    }
    // Reads on to the end marker, so a file cut off after its last row still fails here through
    // onMessage.
    jpeg_finish_decompress(cinfo);
    return true;
}

bool compress(jpeg_compress_struct* cinfo, ErrorManager* err, const unsigned char* bits,
              long bytesPerLine, int width, int height, int quality, unsigned char** out,
              unsigned long* outSize) {
    if (setjmp(err->jump))
        return false;
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, out, outSize);
    cinfo->image_width = (JDIMENSION)width;
    cinfo->image_height = (JDIMENSION)height;
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    // Picks its settings by in_color_space, so that is set before it; it also sets a quality of
    // its own, so ours comes after.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg only reads the row; the cast is there because its interface has no const.
        JSAMPROW row = const_cast<unsigned char*>(bits + long(cinfo->next_scanline) * bytesPerLine);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    // Flushes the last bytes and sets the final out and outSize, which are not to be used before
    // this.
    jpeg_finish_compress(cinfo);
    return true;
}

QString damaged(const QString& name, const char* detail) {
    // One arg() call fills both places at once, so a "%2" inside a file name stays as it is.
    return QStringLiteral("Рисунок «%1» повреждён или не является файлом JPEG (%2).")
        .arg(name, QString::fromLocal8Bit(detail));
}

QString needsTooMuchMemory(const QString& name, QSize size) {
    return QStringLiteral("Рисунок «%1» слишком велик: для чтения его %2 × %3 точек нужно больше "
                          "%4 МБ памяти.")
        .arg(name, QString::number(size.width()), QString::number(size.height()),
             QString::number(MaxDecoderMemory >> 20));
}

QString tooLarge(const QString& name, QSize size) {
    return QStringLiteral("Рисунок «%1» слишком велик: %2 × %3 точек, допустимо не больше %4 "
                          "миллионов точек.")
        .arg(name, QString::number(size.width()), QString::number(size.height()),
             QString::number(MaxPicturePixels / (1 << 20)));
}

} // namespace

QImage decodeJpeg(const QByteArray& data, const QString& nameForErrors, QSize cover) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    // Lives in this frame because cinfo points to it during both startDecode and readLines.
    jpeg_progress_mgr progress{};
    installErrors(reinterpret_cast<jpeg_common_struct*>(&cinfo), &err);
    const Start start = startDecode(
        &cinfo, &err, &progress, reinterpret_cast<const unsigned char*>(data.constData()),
        (unsigned long)data.size(), unsigned(std::max(0, cover.width())),
        unsigned(std::max(0, cover.height())));
    if (start != Start::Ready) {
        const QSize size(int(cinfo.output_width), int(cinfo.output_height));
        // The memory message names the source size, since the coefficients held are those of the
        // full picture, not of the scaled one.
        const QSize source(int(cinfo.image_width), int(cinfo.image_height));
        const int code = err.pub.msg_code;
        jpeg_destroy_decompress(&cinfo);
        if (start == Start::TooLarge)
            throw JpegError(tooLarge(nameForErrors, size));
        if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
            throw JpegError(needsTooMuchMemory(nameForErrors, source));
        throw JpegError(damaged(nameForErrors, err.message));
    }
    QImage image(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    // Qt gives a null image when it cannot allocate the pixels; that is reported as a picture too
    // large.
    if (image.isNull()) {
        const QSize size(int(cinfo.output_width), int(cinfo.output_height));
        jpeg_destroy_decompress(&cinfo);
        throw JpegError(tooLarge(nameForErrors, size));
    }
    const bool ok = readLines(&cinfo, &err, image.bits(), image.bytesPerLine());
    jpeg_destroy_decompress(&cinfo);
    if (!ok)
        throw JpegError(damaged(nameForErrors, err.message));
    return image;
}

QImage readJpeg(const QString& path, QSize cover) {
    return decodeJpeg(readFile(path, {MaxJpegFileBytes}), path, cover);
}

QByteArray encodeJpeg(const QImage& image, int quality) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    ErrorManager err;
    installErrors(reinterpret_cast<jpeg_common_struct*>(&cinfo), &err);
    // Null makes jpeg_mem_dest allocate the buffer itself with malloc and enlarge it as needed,
    // hence the free() once the bytes are copied.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = compress(&cinfo, &err, rgb.constBits(), rgb.bytesPerLine(), rgb.width(),
                             rgb.height(), quality, &out, &outSize);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes;
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize));
    free(out);
    if (!ok)
        throw JpegError(QStringLiteral("Не удаётся записать рисунок JPEG (%1).")
                            .arg(QString::fromLocal8Bit(err.message)));
    return bytes;
}

void writeJpeg(const QImage& image, const QString& bound, const QString& path, int quality) {
    // Encoding is finished before the writer is called, so a picture that cannot be encoded leaves
    // the file on disk untouched.
    writeFileInside(bound, path, encodeJpeg(image, quality));
}

} // namespace orv
