# Not executable: an engine setting that names it cannot be run.
exit 0
