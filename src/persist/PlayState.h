#pragma once
// The play state as a save file holds it: one plain record with the rows of
// the slot format, and TransferState, the one walk over them that both
// writes a record and reads one back, so that the two cannot drift apart.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tolv {

struct SavedCursor {
    std::string tag;
    int32_t relative = 1, offsetX = 0, offsetY = 0;
};

struct SavedSprite {
    std::string name;
    int32_t x = 0, y = 0, visible = 0, cell = 0, alpha = -1;
};

struct SavedBar {
    int32_t value = 0, x = -1, y = 0, width = 0, height = 0, maximum = 0, colour = 0;
};

struct SavedNumber {
    int32_t value = 0, x = -1, y = 0, charWidth = 0, charHeight = 0, colour = 0;
};

struct PlayState {
    static constexpr size_t kNameBytes = 255;     // names of files and faces
    static constexpr size_t kStringBytes = 2047;  // a string variable's value

    int32_t bold = 0, shadow = 0;
    int32_t backlogLength = 0;
    int32_t rightClickEnabled = 1;
    int32_t red = 0, blue = 0, green = 0;
    std::array<SavedCursor, 2> cursors;
    int32_t effectType = 1, effectDuration = 0;
    std::string effectPicture;
    int32_t originX = 0, originY = 0, columns = 0, lines = 0;
    int32_t fontWidth = 0, fontHeight = 0, pitchX = 0, pitchY = 0;
    int32_t background = 0, speed = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::string windowPicture;
    std::string backgroundName;
    std::array<std::string, 3> standingNames;
    std::array<int32_t, 3> standingX{}, standingY{}, standingCell{}, standingAlpha{};
    std::array<SavedSprite, 1000> sprites;
    std::vector<int32_t> nums;  // the locals, GlobalBorder of them
    std::vector<std::string> strs;
    std::vector<int32_t> stack;  // CallStack from the bottom up
    int32_t monocro = 0, monoBlue = 0, monoGreen = 0, monoRed = 0, nega = 0;
    std::string midiName, waveName;
    int32_t cdTrack = -1, midiLoop = 0, waveLoop = 0, cdLoop = 0;
    int32_t musicLoop = 0, musicSaved = 0;
    std::string musicFile;
    int32_t eraseFirst = 1, textMode = 1;
    std::array<SavedBar, 100> bars;
    std::array<SavedNumber, 100> numbers;
    int32_t textSpeedChoice = 1, allHidden = 0, backlogOn = 1;
    std::string buttonPicture;
    std::vector<int32_t> arrayElements;  // every declared array, in declaration order
    // The arrays' change count when they were copied here (not saved).
    uint64_t arraysCopiedAt = UINT64_MAX;
    int32_t effectSpeed = 0, eraseSecond = 0;
    std::string introName, loopName;
    int32_t rubyOn = 0, rubyWidth = -1, rubyHeight = -1;
    std::string rubyFace;
};

// Appends values to a growing buffer: 32-bit little-endian integers, texts
// with a zero byte after them.
class StateWriter {
  public:
    explicit StateWriter(std::string& out) : out_(out) {}
    void Int(int32_t& v) {
        const auto u = static_cast<uint32_t>(v);
        const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8 & 0xFF),
                               static_cast<char>(u >> 16 & 0xFF), static_cast<char>(u >> 24)};
        out_.append(bytes, 4);
    }
    // A value every file holds.
    void Constant(int32_t v) { Int(v); }
    // A run of integers, as Int would write them one by one.
    void Ints(std::vector<int32_t>& v) {
        if (v.empty()) return;
        if constexpr (std::endian::native == std::endian::little) {
            out_.append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
        } else {
            for (int32_t& x : v)
                Int(x);
        }
    }
    // A text ends at its zero byte, as the reader finds it: one inside a
    // string would shift every field after it.
    void Text(std::string& s, size_t /*limit*/) {
        out_.append(s, 0, s.find('\0'));
        out_.push_back('\0');
    }
    // A count written before as many entries as it says.
    void Count(std::vector<int32_t>& v, size_t /*limit*/) {
        auto n = static_cast<int32_t>(v.size());
        Int(n);
        for (int32_t& x : v)
            Int(x);
    }

  private:
    std::string& out_;
};

// Reads values back from a file's bytes. A file that ends early, a text
// longer than its field takes or a count beyond its limit marks the file
// damaged; the values read are then not to be used.
class StateReader {
  public:
    explicit StateReader(std::string_view in) : in_(in) {}
    void Int(int32_t& v) {
        if (in_.size() - pos_ < 4) {
            damaged = true;
            pos_ = in_.size();
            v = 0;
            return;
        }
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= uint32_t{static_cast<uint8_t>(in_[pos_ + i])} << (8 * i);
        pos_ += 4;
        v = static_cast<int32_t>(u);
    }
    // A value every file holds: any other marks the file damaged.
    void Constant(int32_t v) {
        int32_t read = 0;
        Int(read);
        if (read != v) damaged = true;
    }
    void Ints(std::vector<int32_t>& v) {
        if (v.empty()) return;
        if (in_.size() - pos_ < v.size() * 4) {
            damaged = true;
            pos_ = in_.size();
            return;
        }
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(v.data(), in_.data() + pos_, v.size() * 4);
            pos_ += v.size() * 4;
        } else {
            for (int32_t& x : v)
                Int(x);
        }
    }
    void Text(std::string& s, size_t limit) {
        const size_t end = in_.find('\0', pos_);
        if (end == std::string_view::npos || end - pos_ > limit) {
            damaged = true;
            pos_ = in_.size();
            s.clear();
            return;
        }
        s.assign(in_.substr(pos_, end - pos_));
        pos_ = end + 1;
    }
    void Count(std::vector<int32_t>& v, size_t limit) {
        int32_t n = 0;
        Int(n);
        if (n < 0 || static_cast<size_t>(n) > limit) {
            damaged = true;
            n = 0;
        }
        v.resize(static_cast<size_t>(n));
        for (int32_t& x : v)
            Int(x);
    }
    size_t Position() const { return pos_; }
    bool damaged = false;

  private:
    std::string_view in_;
    size_t pos_ = 0;
};

// TransferState: rows 1 to 61 of the slot format, in order. A reader must
// be given a record whose locals and array elements are already sized as
// the running script declares them.
template <typename Stream>
void TransferState(Stream& s, PlayState& p, size_t stackLimit) {
    constexpr size_t kName = PlayState::kNameBytes;
    s.Constant(1);
    s.Int(p.bold);
    s.Int(p.shadow);
    s.Int(p.backlogLength);
    s.Int(p.rightClickEnabled);
    s.Int(p.red);
    s.Int(p.blue);
    s.Int(p.green);
    s.Text(p.cursors[0].tag, kName);
    s.Text(p.cursors[1].tag, kName);
    s.Int(p.effectType);
    s.Int(p.effectDuration);
    s.Text(p.effectPicture, kName);
    for (int32_t* v :
         {&p.originX, &p.originY, &p.columns, &p.lines, &p.fontWidth, &p.fontHeight, &p.pitchX,
          &p.pitchY, &p.background, &p.speed, &p.left, &p.top, &p.right, &p.bottom})
        s.Int(*v);
    s.Text(p.windowPicture, kName);
    for (SavedCursor& c : p.cursors)
        s.Int(c.relative);
    for (SavedCursor& c : p.cursors)
        s.Int(c.offsetX);
    for (SavedCursor& c : p.cursors)
        s.Int(c.offsetY);
    s.Text(p.backgroundName, kName);
    for (std::string& name : p.standingNames)
        s.Text(name, kName);
    for (auto* row : {&p.standingX, &p.standingY, &p.standingCell, &p.standingAlpha})
        for (int32_t& v : *row)
            s.Int(v);
    for (SavedSprite& sp : p.sprites) {
        s.Text(sp.name, kName);
        for (int32_t* v : {&sp.x, &sp.y, &sp.visible, &sp.cell, &sp.alpha})
            s.Int(*v);
    }
    for (size_t i = 0; i < p.nums.size(); ++i) {
        s.Int(p.nums[i]);
        s.Text(p.strs[i], PlayState::kStringBytes);
    }
    s.Count(p.stack, stackLimit);
    for (int32_t* v : {&p.monocro, &p.monoBlue, &p.monoGreen, &p.monoRed, &p.nega})
        s.Int(*v);
    s.Text(p.midiName, kName);
    s.Text(p.waveName, kName);
    for (int32_t* v :
         {&p.cdTrack, &p.midiLoop, &p.waveLoop, &p.cdLoop, &p.musicLoop, &p.musicSaved})
        s.Int(*v);
    s.Text(p.musicFile, kName);
    s.Int(p.eraseFirst);
    s.Int(p.textMode);
    for (SavedBar& b : p.bars)
        for (int32_t* v : {&b.value, &b.x, &b.y, &b.width, &b.height, &b.maximum, &b.colour})
            s.Int(*v);
    for (SavedNumber& n : p.numbers)
        for (int32_t* v : {&n.value, &n.x, &n.y, &n.charWidth, &n.charHeight, &n.colour})
            s.Int(*v);
    s.Int(p.textSpeedChoice);
    s.Int(p.allHidden);
    s.Int(p.backlogOn);
    s.Text(p.buttonPicture, kName);
    s.Ints(p.arrayElements);
    s.Int(p.effectSpeed);
    s.Int(p.eraseSecond);
    s.Text(p.introName, kName);
    s.Text(p.loopName, kName);
    s.Int(p.rubyOn);
    s.Int(p.rubyWidth);
    s.Int(p.rubyHeight);
    s.Text(p.rubyFace, kName);
}

}  // namespace tolv
