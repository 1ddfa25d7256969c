#pragma once
// "Save Whiteboard as Picture": the current page as the view paints it
// (pictures, texts and the pointer mark included) at 1600 x 1000, written as
// ".bmp" or JPEG by the program's own writers, or as PNG through Qt. The
// kind follows the file name's suffix.

#include <string>

enum class BoardPictureKind { bmp, jpeg, png, unknown };

// By the suffix, in any case: ".bmp"; ".jpg" and ".jpeg"; ".png".
BoardPictureKind board_picture_kind(const std::string& path);

inline constexpr const char* board_picture_filter =
    "Bmp Files (*.bmp)|*.bmp|Jpeg Files (*.jpg)|*.jpg|PNG Files (*.png)|*.png||";
inline constexpr int board_picture_jpeg_quality = 100;

// Writes page board to path. 0, or -1 after a message box that says why.
int board_save_as_picture(int board, const std::string& path);
