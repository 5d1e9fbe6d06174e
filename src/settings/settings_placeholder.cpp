// Removed once the settings store has its own sources.
namespace zarnik {
int SettingsPlaceholder() {
    return 0;
}
}  // namespace zarnik
