// The picture of a session: the keyboard as the window shows it, with the
// marks, each key shaded by how often it was pressed (darker: more often)
// with its press count in a corner, under a title line (date and time, the
// layout, keys tested). Drawn off screen (the display must be open) and
// written as PNG. Light faces carry black legends and dark faces white ones,
// so the picture reads the same printed in grey.
#ifndef TASTOMAT_REPORT_PICTURE_H
#define TASTOMAT_REPORT_PICTURE_H

#include "session.h"

#include <string>
#include <vector>

class Fl_RGB_Image;
class KeyButton;

// The picture of `session` on the key buttons `keys` (in the session's
// picture order); `layout` names the keyboard in the title. Owned by the
// caller; null when it cannot be drawn.
Fl_RGB_Image* draw_report_picture(const Session& session, const std::vector<KeyButton*>& keys,
                                  const std::string& layout);

// Draws the picture and writes it to `path` as PNG; false with a one-line
// message in *error.
bool write_report_picture(const std::string& path, const Session& session,
                          const std::vector<KeyButton*>& keys, const std::string& layout,
                          std::string* error);

// The title line: "Tastomat session · WHEN · layout LAYOUT · " and the
// session's read-out of keys tested and chatter.
std::string report_title(const Session& session, const std::string& layout, const std::string& when);

// The shade of a key pressed `presses` times when the most pressed key was
// pressed `most` times: white for none, darker with more.
unsigned press_shade(unsigned presses, unsigned most);

#endif
