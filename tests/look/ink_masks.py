"""The score by which two pictures of one thing are compared: each is
reduced to an ink mask (the pixels that are not the paper), and the masks
are scored by the F1 measure of their ink within two pixels of each other:
precision is the share of one's ink near the other's, recall the share of
the other's ink near the first's."""

import numpy as np

REACH = 2  # pixels


def ink(picture, paper=(255, 255, 255)):
    """Pixels of an RGB picture that are not the paper's colour."""
    difference = np.abs(picture[:, :, :3].astype(np.int16) - np.array(paper, dtype=np.int16))
    return difference.max(axis=2) > 20


def reduced(mask, height, width):
    """A mask on a frame of the given size: a pixel of the frame is ink
    where any of the pixels it covers is."""
    out = np.zeros((height, width), dtype=bool)
    rows, columns = np.nonzero(mask)
    out[rows * height // mask.shape[0], columns * width // mask.shape[1]] = True
    return out


def grown(mask, reach=REACH):
    out = mask.copy()
    height, width = mask.shape
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            if dx * dx + dy * dy > reach * reach + 1:
                continue
            shifted = np.zeros_like(mask)
            shifted[max(0, dy):height + min(0, dy), max(0, dx):width + min(0, dx)] = \
                mask[max(0, -dy):height + min(0, -dy), max(0, -dx):width + min(0, -dx)]
            out |= shifted
    return out


def f1(ours, theirs):
    if not ours.any() and not theirs.any():
        return 1.0
    if not ours.any() or not theirs.any():
        return 0.0
    precision = (ours & grown(theirs)).sum() / ours.sum()
    recall = (theirs & grown(ours)).sum() / theirs.sum()
    if precision + recall == 0:
        return 0.0
    return 2 * precision * recall / (precision + recall)
