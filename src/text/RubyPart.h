#pragma once
// Where a display statement stands in a ruby block: "(" base "/" ruby ")".

namespace tolv {

enum class RubyPart {
    None,    // no ruby block begun yet
    Base,    // after "(": the base text
    Ruby,    // after "/": the ruby text
    Closed,  // after ")": what the block was is used up
};

}  // namespace tolv
