// Intentionally empty: keeps the layer's library buildable while it has no sources.
