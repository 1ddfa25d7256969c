/*
 * Picks a picture format from a path's suffix and writes the rendered page image in that format.
 * PNG goes straight through QImageWriter. BMP and JPEG first become a packed DIB, then go to the
 * BMP writer, where success is 1, or to CBitmapFile, where success is 0.
 */
#include "whiteboard/ui/board_picture_file.h"

#include "core/bitmap_file.h"
#include "core/dbg_log.h"
#include "core/message_box.h"
#include "core/ui/dib_image.h"
#include "whiteboard/board_model.h"
#include "whiteboard/ui/board_paint.h"

#include <QImageWriter>
#include <QString>

#include <algorithm>
#include <cctype>

BoardPictureKind board_picture_kind(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "a.b/file" is unknown rather than kind
    // "b".
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return BoardPictureKind::unknown;
    std::string suffix = path.substr(dot + 1);
    // The suffix is lowercased first, so "Photo.JPG" and "x.JpEg" both give jpeg.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    if (suffix == "bmp")
        return BoardPictureKind::bmp;
    if (suffix == "jpg" || suffix == "jpeg")
        return BoardPictureKind::jpeg;
    if (suffix == "png")
        return BoardPictureKind::png;
    return BoardPictureKind::unknown;
}

int board_save_as_picture(int board, const std::string& path)
{
    // An invalid page index returns -1 before any file is touched.
    if (!board_index_valid(board))
        return -1;
    const BoardPictureKind kind = board_picture_kind(path);
    if (kind == BoardPictureKind::unknown) {
        message_box_printf("Please save the picture as a .bmp, .jpg or .png file.");
        return -1;
    }
    const QImage page = board_page_image(board);
    if (kind == BoardPictureKind::png) {
        QImageWriter writer(QString::fromStdString(path), "png");
        if (writer.write(page))
            return 0;
        dbg_log("board_save_as_picture: %s\n", writer.errorString().toUtf8().constData());
        message_box_printf("failed to write %s.", path.c_str());
        return -1;
    }
    const std::unique_ptr<PackedDib> dib = qimage_to_dib(page);
    if (!dib)
        return -1;
    if (kind == BoardPictureKind::bmp) {
        if (dib_write_bmp_file(*dib, path) == 1)
            return 0;
        message_box_printf("failed to write %s.", path.c_str());
        return -1;
    }
    CBitmapFile writer;
    // JPEG uses the fixed quality board_picture_jpeg_quality; any nonzero result is a failure, and
    // its text goes to the debug log.
    if (writer.SaveDibAsJpeg(*dib, path, board_picture_jpeg_quality) == 0)
        return 0;
    dbg_log("board_save_as_picture: %s\n", writer.error_text().c_str());
    message_box_printf("failed to write %s.", path.c_str());
    return -1;
}
