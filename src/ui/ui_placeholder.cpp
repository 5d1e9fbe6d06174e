// Removed once the window layer has its own sources.
namespace zarnik {
int UiPlaceholder() {
    return 0;
}
}  // namespace zarnik
