// Sources of this library are added alongside.
