// Restores a persistent word when the scope ends, on every return path.
#pragma once

namespace gittron {

template <class T>
class RestoreOnExit {
public:
    explicit RestoreOnExit(T& word) : word_(word), kept_(word) {}
    RestoreOnExit(T& word, T restore_value) : word_(word), kept_(restore_value) {}
    ~RestoreOnExit() { word_ = kept_; }
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    T& word_;
    T kept_;
};

}  // namespace gittron
