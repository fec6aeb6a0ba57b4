// Movies: avi, mpegplay, mpegplay2, movie (with its options, or stop), and
// swf, which is recognised and ignored.
#include "engine/Engine.h"
#include "engine/graphics/Effects.h"
#include "engine/script/Arguments.h"
#include "engine/script/CommandTable.h"
#include "engine/video/MoviePlayer.h"

namespace tolv {
namespace {

// file, clickable
std::string ReadFileAndClickable(Engine& e, bool& clickable) {
    // The arguments are read strictly left to right, as each read moves the script position on. A
    // caller with an argument of its own in front, such as mpegplay2, must have read it and its
    // comma already.
    std::string file = e.lexer.ReadStringExpr();
    e.lexer.ExpectComma();
    clickable = e.lexer.ReadExpr() != 0;
    return file;
}

// Position stays 0, 0 and both loop and async stay false, so a movie played with this request
// alone blocks the script until it ends or is clicked away.
MovieRequest WholeScreen(Engine& e, bool clickable) {
    MovieRequest r;
    r.width = e.screen.width;
    r.height = e.screen.height;
    r.clickable = clickable;
    return r;
}

void cmdAvi(Engine& e) {
    bool clickable = false;
    const std::string file = ReadFileAndClickable(e, clickable);
    PlayAvi(e, file, clickable);
}

void cmdMpegplay(Engine& e) {
    bool clickable = false;
    const std::string file = ReadFileAndClickable(e, clickable);
    PlayMovie(e, file, WholeScreen(e, clickable));
    // A click that ended the movie must not still count as a fresh one when the script goes on.
    e.input.leftClicked = false;
}

// mpegplay2 %v, file, clickable: %v is 1 when the movie could be built.
void cmdMpegplay2(Engine& e) {
    static constexpr char kMessage[] = "mpegplay2の第一引数は数字変数です。";
    e.lexer.SkipBlanks();
    if (e.defs.script.Cur() != '%') ThrowScriptFault("構文エラー", kMessage);
    // The destination is read first because it stands first, but it is written only after
    // PlayMovie returns. A fault in the later arguments therefore leaves the variable as it was.
    const int n = ReadNumericDestination(e, kMessage);
    e.lexer.ExpectComma();
    bool clickable = false;
    const std::string file = ReadFileAndClickable(e, clickable);
    const int built = PlayMovie(e, file, WholeScreen(e, clickable));
    StoreNumeric(e, n, built);
    e.input.leftClicked = false;
}

// movie file [, pos|position, x, y, width, height] [, click] [, loop] [, async]
// movie stop
void cmdMovie(Engine& e) {
    e.lexer.SkipBlanks();
    // Only the first character is looked at, so a file expression is still unread for
    // ReadStringExpr. A quoted name such as "sample.mpg" begins with the quote, not with s, and is
    // taken as a file.
    const int first = e.defs.script.Cur();
    if (first == 's' || first == 'S') {
        if (e.lexer.ReadWord() != "stop")
            ThrowScriptFault("エラー", "movie命令への指定が間違っています。");
        if (StopMovies(e)) RepaintWindow(e);
        return;
    }
    const std::string file = e.lexer.ReadStringExpr();
    MovieRequest r = WholeScreen(e, false);
    // Options may come in any order, and a repeated pos overrides the earlier one. The movie
    // starts only after the whole list is read, so a wrong word faults before anything plays.
    while (e.lexer.NextListItem()) {
        const std::string word = e.lexer.ReadWord();
        if (word == "pos" || word == "position") {
            e.lexer.ExpectComma();
            r.x = ReadNumberThenComma(e);
            r.y = ReadNumberThenComma(e);
            r.width = ReadNumberThenComma(e);
            // Height is read without a following comma, which is left for NextListItem. With pos,
            // 10, 20, 320, 240, loop the rectangle is 10, 20, 320, 240 and loop is the next word.
            r.height = e.lexer.ReadExpr();
        } else if (word == "click") {
            r.clickable = true;
        } else if (word == "loop") {
            r.loop = true;
        } else if (word == "async") {
            r.async = true;
        } else {
            ThrowScriptFault("エラー", "movie命令に与えるパラメータが間違っています。");
        }
    }
    PlayMovie(e, file, r);
    // With async this repaint comes while the movie is still playing, and it is also done when the
    // movie could not be built.
    RepaintWindow(e);
    e.input.leftClicked = false;
}

// swf: recognised; the rest of its statement is passed over and nothing
// is played.
void cmdSwf(Engine& e) {
    Script& s = e.defs.script;
    bool quoted = false;
    // A colon ends the statement only outside quotes, while a line end or the end of the script
    // stops the scan even inside an open quote. In swf "a:b",1:click the scan stops at the second
    // colon and leaves it unread.
    for (int c = s.Cur(); c != 0 && c != '\n' && c != '\r' && (quoted || c != ':'); c = s.Cur()) {
        if (c == '"') quoted = !quoted;
        ++s.pos;
    }
}

}  // namespace

void RegisterMovieCommands(CommandTable& t) {
    t.Add("avi", cmdAvi);
    t.Add("mpegplay", cmdMpegplay);
    t.Add("mpegplay2", cmdMpegplay2);
    t.Add("movie", cmdMovie);
    t.Add("swf", cmdSwf);
}

}  // namespace tolv
