#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "project/note.h"

namespace plivora {

// The notes of a project: an immutable list stored in chunks that versions of
// a project share. Changing one note copies one chunk and the small table of
// chunk pointers, not the whole list, so a long undo history of a large piece
// stays small.
class NoteList {
public:
    static constexpr std::size_t kChunkSize = 64;
    using Chunk = std::vector<Note>;
    using value_type = Note;

    NoteList();
    explicit NoteList(std::vector<Note> notes);

    std::size_t size() const { return rep_->size; }
    bool empty() const { return rep_->size == 0; }
    const Note& operator[](std::size_t i) const;
    const Note& front() const { return (*this)[0]; }
    const Note& back() const { return (*this)[size() - 1]; }

    using ChunkTable = std::vector<std::shared_ptr<const Chunk>>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Note;
        using difference_type = std::ptrdiff_t;
        using pointer = const Note*;
        using reference = const Note&;

        const_iterator() = default;
        reference operator*() const { return (*(*chunks_)[chunk_])[offset_]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            if (++offset_ == (*chunks_)[chunk_]->size()) {
                ++chunk_;
                offset_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            auto copy = *this;
            ++*this;
            return copy;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.chunk_ == b.chunk_ && a.offset_ == b.offset_;
        }

    private:
        friend class NoteList;
        const_iterator(const ChunkTable* chunks, std::size_t chunk) : chunks_(chunks), chunk_(chunk) {}
        const ChunkTable* chunks_ = nullptr;
        std::size_t chunk_ = 0;
        std::size_t offset_ = 0;
    };

    const_iterator begin() const { return const_iterator(&rep_->chunks, 0); }
    const_iterator end() const { return const_iterator(&rep_->chunks, rep_->chunks.size()); }

    std::vector<Note> toVector() const;

    // Persistent updates: each returns a new list that shares every chunk it
    // did not touch with this one.
    NoteList set(std::size_t i, Note note) const;
    NoteList pushed(Note note) const;
    NoteList inserted(std::size_t i, Note note) const;
    NoteList erased(std::size_t i) const;
    NoteList removedIf(const std::function<bool(const Note&)>& remove) const;

    // Batched changes in place of a copy: every chunk is copied at most once.
    class Editor {
    public:
        explicit Editor(const NoteList& list);
        std::size_t size() const { return size_; }
        const Note& operator[](std::size_t i) const;
        Note& mut(std::size_t i);
        void push_back(Note note);
        NoteList finish();

    private:
        std::pair<std::size_t, std::size_t> locate(std::size_t i) const;
        ChunkTable chunks_;
        std::vector<bool> owned_;
        std::vector<std::size_t> starts_;
        std::size_t size_ = 0;
        mutable std::size_t cursor_ = 0;  // the chunk the last lookup found
    };

    // True when both lists hold note i in the very same storage.
    bool sharesStorageAt(const NoteList& other, std::size_t i) const;

    friend bool operator==(const NoteList& a, const NoteList& b);

private:
    struct Rep {
        ChunkTable chunks;                // never holds an empty chunk
        std::vector<std::size_t> starts;  // index of the first note of each chunk
        std::size_t size = 0;
    };
    explicit NoteList(std::shared_ptr<const Rep> rep) : rep_(std::move(rep)) {}
    static std::shared_ptr<const Rep> build(ChunkTable chunks);
    std::pair<std::size_t, std::size_t> locate(std::size_t i) const;

    std::shared_ptr<const Rep> rep_;
};

}  // namespace plivora
