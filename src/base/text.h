#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// The blanks between the words of a line in the game's text files (the pack index, the
// settings file, models and materials): space, tab, carriage return, vertical tab and
// form feed. A line feed ends the line instead.
constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The words of one line, read one after another; what follows the last word read stays
// available for free text (an input script's typed text). Every reader of the game's text
// files splits its lines here.
class LineWords {
  public:
    explicit LineWords(std::string_view line) : line_(line) {}

    // The next word, or false at the end of the line.
    bool next(std::string_view& word) {
        skip_blanks();
        if (pos_ >= line_.size())
            return false;
        const size_t start = pos_;
        while (pos_ < line_.size() && !is_blank(line_[pos_]))
            ++pos_;
        word = line_.substr(start, pos_ - start);
        return true;
    }
    bool next(std::string& word) {
        std::string_view view;
        if (!next(view))
            return false;
        word.assign(view);
        return true;
    }

    // Everything after the single blank that follows the last word read.
    std::string_view rest() const {
        return line_.substr(std::min(pos_ < line_.size() ? pos_ + 1 : pos_, line_.size()));
    }

    // The rest without the blanks at either end.
    std::string_view rest_trimmed() {
        skip_blanks();
        size_t end = line_.size();
        while (end > pos_ && is_blank(line_[end - 1]))
            --end;
        return line_.substr(pos_, end - pos_);
    }

  private:
    void skip_blanks() {
        while (pos_ < line_.size() && is_blank(line_[pos_]))
            ++pos_;
    }
    std::string_view line_;
    size_t pos_ = 0;
};

// Every word of a line.
inline std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    LineWords reader(line);
    std::string word;
    while (reader.next(word))
        words.push_back(word);
    return words;
}
