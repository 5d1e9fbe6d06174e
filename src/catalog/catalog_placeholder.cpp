// Removed once the catalog has its own sources.
namespace zarnik {
int CatalogPlaceholder() {
    return 0;
}
}  // namespace zarnik
